#include "analysis/kmers/kmer_table_reader.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "analysis/kmers/kmer_code.h"
#include "analysis/kmers/kmer_counts_file.h"
#include "input/byte_stream.h"
#include "input/prefixed_source.h"

namespace analysis {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
// The longest line of TSV and the longest string of JSON that can belong to a count table:
// anything longer is refused before it fills memory.
constexpr std::size_t kLongest = std::size_t{1} << 20;

// A word or value of the file as messages show it; the caller makes the whole message safe
// to print.
std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

KmerMergeProblem Malformed(std::string message) { return {false, std::move(message)}; }
KmerMergeProblem Refused(std::string message) { return {true, std::move(message)}; }

std::optional<std::uint64_t> Unsigned(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<bool> Boolean(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// The bytes of a source in large blocks, with the number of the line they are on.
class Text {
  public:
    explicit Text(std::unique_ptr<input::Source> source) : stream_(kBlock) {
        stream_.Open(std::move(source));
    }

    // The next byte, or -1 at the end and after a failed read.
    int Get() {
        const int c = stream_.Get();
        if (c == '\n') ++line_;
        return c;
    }
    int Peek() { return stream_.Peek(); }
    enum class Line { kLine, kEnd, kTooLong };
    // The next line, without its line feed, into `line`.
    Line GetLine(std::string& line) {
        line.clear();
        for (;;) {
            if (!stream_.Fill()) return line.empty() ? Line::kEnd : Line::kLine;
            const char* next = stream_.Current();
            const char* end = stream_.BlockEnd();
            const char* feed =
                static_cast<const char*>(std::memchr(next, '\n', static_cast<size_t>(end - next)));
            const char* stop = feed != nullptr ? feed : end;
            if (line.size() + static_cast<std::size_t>(stop - next) > kLongest)
                return Line::kTooLong;
            line.append(next, stop);
            if (feed != nullptr) {
                stream_.Advance(feed + 1);
                ++line_;
                return Line::kLine;
            }
            stream_.Advance(end);
        }
    }
    // The number of the line the next byte is on.
    std::size_t Number() const { return line_; }
    bool Failed() const { return stream_.ReadFailed(); }
    std::string Error() const { return stream_.source()->Error(); }

  private:
    ByteStream stream_;
    std::size_t line_ = 1;
};

std::string At(std::size_t line) { return "line " + std::to_string(line) + ": "; }

// Checks what the totals say before they are summed.
std::optional<KmerMergeProblem> Begin(KmerMerge& merge, const KmerTableTotals& totals) {
    if (totals.k < 1 || totals.k > kMaxKmerLength || totals.step < 1)
        return Malformed("the totals give no valid k and step");
    if (auto problem = merge.BeginTable(totals)) return *problem;
    return std::nullopt;
}

std::optional<KmerMergeProblem> AddRow(KmerMerge& merge, int k, std::string_view kmer,
                                   std::uint64_t count) {
    const std::optional<std::uint64_t> code = KmerCode(kmer);
    if (!code || kmer.size() != static_cast<std::size_t>(k) || count == 0)
        return Malformed(Quoted(kmer) + " is not a counted word of " +
                         std::to_string(k) + " bases");
    if (auto problem = merge.AddRow(*code, count)) return Malformed(*problem);
    return std::nullopt;
}

// "file=F<TAB>words=W<TAB>..." into totals; false when a field is missing or wrong.
bool ParseTotals(std::string_view line, KmerTableTotals& totals) {
    std::optional<std::uint64_t> words, skipped, k, step;
    std::optional<bool> canonical, complete;
    while (!line.empty()) {
        const std::size_t tab = line.find('\t');
        const std::string_view field = line.substr(0, tab);
        line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        const std::size_t equals = field.find('=');
        const std::string_view name = field.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
        if (name == "words") words = Unsigned(value);
        if (name == "skipped") skipped = Unsigned(value);
        if (name == "k") k = Unsigned(value);
        if (name == "step") step = Unsigned(value);
        if (name == "canonical") canonical = Boolean(value);
        if (name == "complete") complete = Boolean(value);
    }
    if (!words || !skipped || !k || !step || !canonical || !complete) return false;
    if (*k > kMaxKmerLength || *step > INT32_MAX) return false;
    totals.words = *words;
    totals.skipped = *skipped;
    totals.k = static_cast<int>(*k);
    totals.step = static_cast<int>(*step);
    totals.canonical = *canonical;
    totals.complete = *complete;
    return true;
}

std::optional<KmerMergeProblem> ReadTsv(Text& text, KmerMerge& merge) {
    int k = 0;
    bool open = false;
    std::size_t number = 0;
    const auto where = [&] { return At(number); };
    std::string read;
    for (;;) {
        const Text::Line got = text.GetLine(read);
        if (got == Text::Line::kEnd) break;
        ++number;
        if (got == Text::Line::kTooLong)
            return Malformed(where() + "a line of more than 1 MiB is not a row of a count table");
        std::string_view line = read;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || (number == 1 && line.starts_with("file\t"))) continue;
        if (line.starts_with("# ")) {
            if (open) {
                if (auto problem = merge.EndTable()) return Malformed(where() + *problem);
            }
            KmerTableTotals totals;
            if (!ParseTotals(line.substr(2), totals))
                return Malformed(where() + "these are not the totals of a count table");
            if (auto problem = Begin(merge, totals)) {
                problem->message = where() + problem->message;
                return problem;
            }
            k = totals.k;
            open = true;
            continue;
        }
        // file [record index] kmer count frequency: read from the right, since only the
        // file and record names may hold anything.
        std::string_view fields[3];
        std::string_view rest = line;
        bool whole = true;
        for (int i = 2; i >= 0; --i) {
            const std::size_t tab = rest.rfind('\t');
            if (tab == std::string_view::npos) {
                whole = false;
                break;
            }
            fields[i] = rest.substr(tab + 1);
            rest = rest.substr(0, tab);
        }
        if (!open || !whole) {
            const std::size_t tab = line.find('\t');
            if (tab != std::string_view::npos && Unsigned(line.substr(0, tab)) &&
                Unsigned(line.substr(tab + 1)))
                return Refused(where() + "a histogram cannot be summed; count with rows (--all)");
            return Malformed(where() + "this is not a row of a count table");
        }
        const std::optional<std::uint64_t> count = Unsigned(fields[1]);
        if (!count) return Malformed(where() + Quoted(fields[1]) + " is not a count");
        if (auto problem = AddRow(merge, k, fields[0], *count)) {
            problem->message = where() + problem->message;
            return problem;
        }
    }
    if (text.Failed()) return Malformed(text.Error());
    if (!open) return Malformed("it holds no count table");
    if (auto problem = merge.EndTable()) return Malformed(*problem);
    return std::nullopt;
}

// The JSON that kmers writes, one object a table, parsed as it streams in: the totals are
// taken as they come, the rows are added one by one, anything else is passed over.
class JsonTables {
  public:
    JsonTables(Text& text, KmerMerge& merge) : text_(text), merge_(merge) {}

    std::optional<KmerMergeProblem> Read() {
        int objects = 0;
        for (;;) {
            Blanks();
            if (text_.Peek() < 0) break;
            if (auto problem = Object()) return problem;
            ++objects;
        }
        if (text_.Failed()) return Malformed(text_.Error());
        if (objects == 0) return Malformed("it holds no count table");
        return std::nullopt;
    }

  private:
    KmerMergeProblem Wrong(const std::string& what) const { return Malformed(At(text_.Number()) + what); }
    KmerMergeProblem Cut() const {
        if (text_.Failed()) return Malformed(text_.Error());
        return Wrong("the JSON ends inside an object (it was cut short)");
    }

    void Blanks() {
        for (int c = text_.Peek(); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = text_.Peek())
            text_.Get();
    }
    // Takes `c` after blanks.
    bool Take(char c) {
        Blanks();
        if (text_.Peek() != static_cast<unsigned char>(c)) return false;
        text_.Get();
        return true;
    }
    // A string, its escapes undone (\u escapes as '?', since no word or key holds one).
    std::optional<KmerMergeProblem> String(std::string& out) {
        out.clear();
        if (!Take('"')) return text_.Peek() < 0 ? Cut() : Wrong("a string was expected");
        for (;;) {
            int c = text_.Get();
            if (c < 0) return Cut();
            if (c == '"') return std::nullopt;
            if (c == '\\') {
                c = text_.Get();
                if (c < 0) return Cut();
                if (c == 'u') {
                    for (int i = 0; i < 4; ++i)
                        if (!std::isxdigit(text_.Get())) return Wrong("a bad \\u escape");
                    c = '?';
                }
            } else if (c < 0x20) {
                return Wrong("a control character inside a string");
            }
            if (out.size() == kLongest) return Wrong("a string of more than 1 MiB");
            out += static_cast<char>(c);
        }
    }
    // A number, true, false or null, as its text.
    std::optional<KmerMergeProblem> Scalar(std::string& out) {
        out.clear();
        Blanks();
        for (int c = text_.Peek();
             std::isalnum(c) || c == '-' || c == '+' || c == '.'; c = text_.Peek()) {
            if (out.size() == 64) return Wrong("a number of more than 64 characters");
            out += static_cast<char>(text_.Get());
        }
        if (out.empty()) return text_.Peek() < 0 ? Cut() : Wrong("a value was expected");
        return std::nullopt;
    }
    // Passes over one value of any shape.
    std::optional<KmerMergeProblem> SkipValue() {
        std::string scratch;
        std::size_t depth = 0;
        do {
            Blanks();
            const int c = text_.Peek();
            if (c < 0) return Cut();
            if (c == '"') {
                if (auto problem = String(scratch)) return problem;
            } else if (c == '{' || c == '[') {
                text_.Get();
                ++depth;
                continue;
            } else if (c == '}' || c == ']') {
                if (depth == 0) return Wrong("a value was expected");
                text_.Get();
                --depth;
            } else if (c == ',' || c == ':') {
                if (depth == 0) return Wrong("a value was expected");
                text_.Get();
                continue;
            } else if (auto problem = Scalar(scratch)) {
                return problem;
            }
        } while (depth > 0);
        return std::nullopt;
    }
    // Goes on after a member of an object or an item of a list, which `close` ends: true
    // when another follows, false at the end.
    std::optional<KmerMergeProblem> Separator(char close, bool& more) {
        Blanks();
        const int c = text_.Get();
        if (c < 0) return Cut();
        if (c != ',' && c != close)
            return Wrong(std::string("a ',' or '") + close + "' was expected");
        more = c == ',';
        return std::nullopt;
    }
    // The members of an object; `member(key)` reads each value.
    template <class Member>
    std::optional<KmerMergeProblem> Members(Member&& member) {
        if (!Take('{')) return text_.Peek() < 0 ? Cut() : Wrong("it is not a JSON object");
        if (Take('}')) return std::nullopt;
        std::string key;
        for (bool more = true; more;) {
            if (auto problem = String(key)) return problem;
            if (!Take(':')) return text_.Peek() < 0 ? Cut() : Wrong("a ':' was expected");
            if (auto problem = member(key)) return problem;
            if (auto problem = Separator('}', more)) return problem;
        }
        return std::nullopt;
    }
    std::optional<KmerMergeProblem> Number(const std::string& key, std::optional<std::uint64_t>& out) {
        std::string text;
        if (auto problem = Scalar(text)) return problem;
        out = Unsigned(text);
        if (!out) return Wrong("\"" + key + "\" is not a whole number: " + Quoted(text));
        return std::nullopt;
    }
    std::optional<KmerMergeProblem> Flag(const std::string& key, std::optional<bool>& out) {
        std::string text;
        if (auto problem = Scalar(text)) return problem;
        out = Boolean(text);
        if (!out) return Wrong("\"" + key + "\" is not true or false: " + Quoted(text));
        return std::nullopt;
    }

    std::optional<KmerMergeProblem> Rows(const KmerTableTotals& totals) {
        if (!Take('[')) return text_.Peek() < 0 ? Cut() : Wrong("\"rows\" is not a list");
        if (Take(']')) return std::nullopt;
        std::string kmer, scratch;
        for (bool more = true; more;) {
            bool has_kmer = false;
            std::optional<std::uint64_t> count;
            auto problem = Members([&](const std::string& key) -> std::optional<KmerMergeProblem> {
                if (key == "kmer") {
                    has_kmer = true;
                    return String(kmer);
                }
                if (key == "count") return Number(key, count);
                return SkipValue();
            });
            if (problem) return problem;
            if (!has_kmer || !count) return Wrong("a row without \"kmer\" and \"count\"");
            if (auto bad = AddRow(merge_, totals.k, kmer, *count)) {
                bad->message = At(text_.Number()) + bad->message;
                return bad;
            }
            if (auto problem = Separator(']', more)) return problem;
        }
        return std::nullopt;
    }

    std::optional<KmerMergeProblem> Object() {
        std::optional<std::uint64_t> k, step, words, skipped;
        std::optional<bool> canonical, complete;
        bool rows = false;
        KmerTableTotals totals;
        const auto missing = [&]() -> const char* {
            if (!k) return "k";
            if (!step) return "step";
            if (!canonical) return "canonical";
            if (!complete) return "complete";
            if (!words) return "words";
            if (!skipped) return "skipped";
            return nullptr;
        };
        auto problem = Members([&](const std::string& key) -> std::optional<KmerMergeProblem> {
            if (key == "histogram")
                return Refused(At(text_.Number()) +
                               "a histogram cannot be summed; count with rows (--all)");
            if (key == "k") return Number(key, k);
            if (key == "step") return Number(key, step);
            if (key == "words") return Number(key, words);
            if (key == "skipped") return Number(key, skipped);
            if (key == "canonical") return Flag(key, canonical);
            if (key == "complete") return Flag(key, complete);
            if (key != "rows") return SkipValue();
            if (const char* absent = missing())
                return Wrong(std::string("it is not a kmers result: its rows come before \"") +
                             absent + "\"");
            if (*k < 1 || *k > static_cast<std::uint64_t>(kMaxKmerLength) || *step < 1 ||
                *step > INT32_MAX)
                return Wrong("the totals give no valid k and step");
            totals.k = static_cast<int>(*k);
            totals.step = static_cast<int>(*step);
            totals.canonical = *canonical;
            totals.complete = *complete;
            totals.words = *words;
            totals.skipped = *skipped;
            if (auto refused = Begin(merge_, totals)) {
                refused->message = At(text_.Number()) + refused->message;
                return refused;
            }
            rows = true;
            return Rows(totals);
        });
        if (problem) return problem;
        if (!rows) {
            const char* absent = missing();
            return Wrong(std::string("it is not a kmers result (it has no \"") +
                         (absent != nullptr ? absent : "rows") + "\")");
        }
        if (auto bad = merge_.EndTable()) return Wrong(*bad);
        return std::nullopt;
    }

    Text& text_;
    KmerMerge& merge_;
};

}  // namespace

std::optional<KmerMergeProblem> ReadKmerTables(std::unique_ptr<input::Source> source,
                                               const std::string& name, KmerMerge& merge) {
    // The first bytes tell the format; they are handed back to whichever reader reads it.
    std::string first(4096, '\0');
    std::size_t have = 0;
    for (std::ptrdiff_t got; have < first.size() &&
                             (got = source->Read(first.data() + have, first.size() - have)) != 0;) {
        if (got < 0) return Malformed(source->Error());
        have += static_cast<std::size_t>(got);
    }
    first.resize(have);
    std::unique_ptr<input::Source> whole = input::Prefixed(first, std::move(source));
    if (LooksLikeCounts(first)) {
        std::string error;
        std::unique_ptr<KmerCountsReader> counts =
            KmerCountsReader::Open(std::move(whole), error);
        if (!counts) return Malformed(error);
        return merge.AddCounts(std::move(counts), name);
    }
    Text text(std::move(whole));
    const std::size_t start = first.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && first[start] == '{') return JsonTables(text, merge).Read();
    return ReadTsv(text, merge);
}

}  // namespace analysis
