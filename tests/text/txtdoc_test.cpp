#include "text/txtdoc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/memory_source.h"
#include "tests/input/growing_source.h"
#include "tests/text/chain_model.h"

namespace {

using Rows = std::vector<std::pair<std::int64_t, std::string>>;

// A text file in the test's temporary folder, removed again at the end of the test.
class TextFile {
  public:
    explicit TextFile(const std::string& content) {
        static int serial = 0;
        path_ = testing::TempDir() + "txtdoc_test_" + std::to_string(getpid()) + "_" +
                std::to_string(++serial) + ".txt";
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TextFile() { std::filesystem::remove(path_); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The rows that hold a result; checks that every later row is empty.
Rows RankedRows(const CTxtDoc& doc) {
    Rows rows;
    int n = 0;
    while (n < CTxtDoc::kRankedRows && doc.array_names[n].app != 0) {
        rows.emplace_back(doc.array_names[n].app, doc.array_names[n].word);
        ++n;
    }
    for (; n < CTxtDoc::kRankedRows; ++n) {
        EXPECT_EQ(doc.array_names[n].app, 0) << "row " << n;
        EXPECT_EQ(doc.array_names[n].word, "") << "row " << n;
    }
    return rows;
}

Rows ModelRows(const std::string& text) {
    Rows rows;
    for (const chain_model::Row& row : chain_model::Rank(text))
        rows.emplace_back(row.app, row.word);
    return rows;
}

void Read(CTxtDoc& doc, const std::string& path) {
    doc.m_FileName = path;
    doc.ReadFile();
}

Rows ReadText(CTxtDoc& doc, const std::string& text) {
    TextFile file(text);
    Read(doc, file.path());
    EXPECT_EQ(doc.m_ready, 1);
    EXPECT_FALSE(doc.m_OpenFailed);
    return RankedRows(doc);
}

// The n-th allocation (counting from 1) throws std::bad_alloc; `calls` counts them all.
std::function<void()> FailingAllocation(int n, int& calls) {
    return [n, &calls] {
        if (++calls == n) throw std::bad_alloc();
    };
}

struct CleaningCase {
    std::string token;
    std::string word;  // Empty: the token is dropped.
};

void PrintTo(const CleaningCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.token) << " -> " << testing::PrintToString(c.word);
}

class CheckLetters : public testing::TestWithParam<CleaningCase> {};

TEST_P(CheckLetters, CleansTokenIntoWordOrDropsIt) {
    CTxtDoc doc;
    doc.point = GetParam().token;
    doc.check_letters();
    const auto counted = doc.word_counts.Ranked(2);
    if (GetParam().word.empty()) {
        EXPECT_TRUE(counted.empty()) << "counted " << counted[0].word();
    } else {
        ASSERT_EQ(counted.size(), 1u);
        EXPECT_EQ(counted[0].word(), GetParam().word);
        EXPECT_EQ(counted[0].bucket, chain_model::Bucket(GetParam().word));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, CheckLetters,
    testing::Values(CleaningCase{"Hello,", "hello"}, CleaningCase{"\"quoted", "quoted"},
                    CleaningCase{"'tis", "tis"}, CleaningCase{"\"'.,start", "start"},
                    CleaningCase{"end.", "end"}, CleaningCase{"'both'", "both"},
                    CleaningCase{"MiXeD", "mixed"}, CleaningCase{"x", "x"}, CleaningCase{"Z.", "z"},
                    CleaningCase{"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
                    CleaningCase{"it's", ""}, CleaningCase{"end.\"", ""}, CleaningCase{"two,,", ""},
                    CleaningCase{"\"'.,", ""}, CleaningCase{".", ""},
                    CleaningCase{"abcdefghijklmnopqrst.", ""},
                    CleaningCase{"\"abcdefghijklmnopqrst", ""},
                    CleaningCase{"abcdefghijklmnopqrstu", ""}, CleaningCase{"route66", ""},
                    CleaningCase{"well-known", ""}, CleaningCase{"[a]", ""},
                    CleaningCase{"caf\xc3\xa9", ""}, CleaningCase{"\xe9t\xe9", ""},
                    // A token that holds a NUL byte is not a word: rejected whole.
                    CleaningCase{std::string("nul\0byte", 8), ""}, CleaningCase{"a@", ""},
                    CleaningCase{"`a", ""}, CleaningCase{"{z", ""}));

TEST(CheckLetters, HashFuncGivesBucketsInUnsigned16BitArithmetic) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"a", 0}, {"z", 25}, {"the", 306}, {"wu", 306}, {"zzzzz", 129}};
    for (const auto& [word, bucket] : cases) {
        CTxtDoc doc;
        doc.point = word;
        doc.hash_func();
        EXPECT_EQ(doc.index, bucket) << word;
    }
}

TEST(CheckLetters, HashFuncAgreesWithTheChainModelOnEveryShortWordAndOnLongOnes) {
    std::vector<std::string> words;
    for (char a = 'a'; a <= 'z'; ++a) {
        words.push_back({a});
        for (char b = 'a'; b <= 'z'; ++b) {
            words.push_back({a, b});
            for (char c = 'a'; c <= 'z'; ++c) words.push_back({a, b, c});
        }
    }
    std::mt19937 random(13);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (std::size_t length = 4; length <= Token::kKept; ++length) {
        for (int n = 0; n < 200; ++n) {
            std::string word;
            while (word.size() < length) word += static_cast<char>(letter(random));
            words.push_back(word);
        }
    }
    CTxtDoc doc;
    for (const std::string& word : words) {
        doc.point = word;
        doc.hash_func();
        ASSERT_EQ(doc.index, chain_model::Bucket(word)) << word;
    }
}

TEST(TxtDoc, StartsEmpty) {
    CTxtDoc doc;
    EXPECT_EQ(doc.GetDocSize(), (CSize{800, 3000}));
    EXPECT_EQ(doc.m_ready, 0);
    EXPECT_EQ(doc.m_grtype, 0);
    EXPECT_EQ(doc.Flag_Memory, 1);
    EXPECT_TRUE(RankedRows(doc).empty());
}

TEST(TxtDoc, CountsCaseFoldedWordsMostFrequentFirst) {
    CTxtDoc doc;
    EXPECT_EQ(ReadText(doc, "The cat; THE \"Cat\" the, dog. 42 it's"),
              (Rows{{3, "the"}, {1, "dog"}, {1, "cat"}}));  // Buckets 195 and 357.
}

TEST(TxtDoc, TiesGoToLowerBucketThenToFirstOccurrence) {
    // a is bucket 0, b bucket 1, and the and wu share bucket 306.
    CTxtDoc doc;
    EXPECT_EQ(ReadText(doc, "wu the b a wu the b a"),
              (Rows{{2, "a"}, {2, "b"}, {2, "wu"}, {2, "the"}}));
    EXPECT_EQ(ReadText(doc, "the wu the wu b a"),
              (Rows{{2, "the"}, {2, "wu"}, {1, "a"}, {1, "b"}}));
}

TEST(TxtDoc, AFileThatChangesWhileReadIsReported) {
    CTxtDoc doc;
    doc.m_FileName = "growing.txt";
    for (const bool growing : {true, false, true}) {
        doc.open_input =
            growing ? input_test::GrowingOpener("one two two") : input::MemoryOpener("one two two");
        doc.ReadFile();
        EXPECT_EQ(doc.m_InputChanged, growing);
        EXPECT_FALSE(doc.m_OpenFailed);
    }
}

TEST(TxtDoc, FileWithoutWordsIsReadyWithNoRows) {
    CTxtDoc doc;
    EXPECT_TRUE(ReadText(doc, "").empty());
    EXPECT_TRUE(ReadText(doc, "  \r\n 1999 -- it's \"'. \n").empty());
}

TEST(TxtDoc, KeepsThe500LargestCountsWithTiesAtTheCut) {
    // 700 distinct words once each, the last 100 of them once more.
    std::vector<std::string> words;
    for (int n = 0; n < 700; ++n) {
        words.push_back(
            std::string{char('a' + n / 26 / 26 % 26), char('a' + n / 26 % 26), char('a' + n % 26)});
    }
    std::string text;
    for (const std::string& word : words) text += word + "\n";
    for (int n = 600; n < 700; ++n) text += words[n] + " ";
    CTxtDoc doc;
    const Rows rows = ReadText(doc, text);
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows[99].first, 2);
    EXPECT_EQ(rows[100].first, 1);
    EXPECT_EQ(rows, ModelRows(text));
}

TEST(TxtDoc, SecondFileStartsFromEmptyCounts) {
    CTxtDoc doc;
    doc.m_grtype = 1;
    ReadText(doc, "alpha alpha alpha beta");
    EXPECT_EQ(ReadText(doc, "beta gamma"), (Rows{{1, "beta"}, {1, "gamma"}}));
    EXPECT_EQ(doc.m_grtype, 1);
    EXPECT_TRUE(doc.word_counts.size() == 0);
}

TEST(TxtDoc, CtrlZEndsTheInput) {
    CTxtDoc doc;
    EXPECT_EQ(ReadText(doc, "one two\x1athree three"), (Rows{{1, "two"}, {1, "one"}}));
    EXPECT_EQ(ReadText(doc, "one \x1a two"), (Rows{{1, "one"}}));
}

TEST(TxtDoc, ReadsTokensOfAnyLengthAcrossReadChunks) {
    // The reader takes the file in chunks of 256 KiB: put tokens across the first boundary.
    const std::size_t chunk = 256 * 1024;
    std::string text = "first\r\nsecond\rthird\v\f" + std::string(1 << 20, 'a') + " ";
    text += std::string(chunk - 3 - text.size() % chunk, ' ') + "across ";
    text += std::string(chunk - 10 - text.size() % chunk, ' ') + std::string(30, 'x');
    text += " abcdefghijklmnopqrstu abcdefghijklmnopqrst last";
    CTxtDoc doc;
    EXPECT_EQ(ReadText(doc, text), ModelRows(text));
    EXPECT_EQ(ReadText(doc, text).size(), 6u);
}

struct RecordingView : DocumentObserver {
    int updates = 0;
    void OnUpdate(DocumentObserver* sender, long hint) override {
        EXPECT_EQ(sender, nullptr);
        EXPECT_EQ(hint, 0);
        ++updates;
    }
};

TEST(TxtDoc, FileThatCannotBeReadLeavesNoResultAndIsReported) {
    int waiting = 0;
    CCmdTarget::SetWaitCursorHooks({[&] { ++waiting; }, [&] { --waiting; }});
    CTxtDoc doc;
    RecordingView view;
    doc.AddView(&view);
    ReadText(doc, "earlier result");
    for (const std::string& path : {testing::TempDir() + "no_such_file.txt", testing::TempDir()}) {
        Read(doc, path);
        EXPECT_TRUE(doc.m_OpenFailed) << path;
        EXPECT_EQ(doc.m_ready, 0);
        EXPECT_TRUE(RankedRows(doc).empty());
        EXPECT_EQ(doc.fp, nullptr);
    }
    EXPECT_EQ(view.updates, 3);
    EXPECT_EQ(waiting, 0);
    ReadText(doc, "later");
    CCmdTarget::SetWaitCursorHooks({});
}

TEST(TxtDoc, MemoryFailureWhileCountingDiscardsTheRead) {
    TextFile file("alpha beta gamma delta alpha epsilon");
    CTxtDoc doc;
    int calls = 0;
    doc.before_allocation = FailingAllocation(2, calls);
    Read(doc, file.path());
    EXPECT_EQ(calls, 2) << "reading goes on after the failure";
    EXPECT_EQ(doc.Flag_Memory, 0);
    EXPECT_EQ(doc.m_ready, 0);
    EXPECT_TRUE(RankedRows(doc).empty());
    EXPECT_TRUE(doc.word_counts.size() == 0);

    // Until a view has reported the failure, the next read stops at once and fails again.
    calls = 0;
    doc.before_allocation = [&calls] { ++calls; };
    Read(doc, file.path());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(doc.Flag_Memory, 0);
    EXPECT_EQ(doc.m_ready, 0);

    doc.Flag_Memory = 1;
    Read(doc, file.path());
    EXPECT_EQ(doc.m_ready, 1);
    EXPECT_EQ(RankedRows(doc).size(), 5u);
}

TEST(TxtDoc, MemoryFailureWhileRankingLeavesListNotReady) {
    TextFile file("alpha beta beta gamma");
    CTxtDoc doc;
    int calls = 0;
    doc.before_allocation = FailingAllocation(5, calls);  // 3 words counted, row 1's copy fails.
    Read(doc, file.path());
    EXPECT_EQ(doc.Flag_Memory, 0);
    EXPECT_EQ(doc.m_ready, 0);
    EXPECT_EQ(doc.array_names[0].app, 2);
    EXPECT_EQ(doc.array_names[0].word, "beta");
    EXPECT_EQ(doc.array_names[1].app, 1);
    EXPECT_EQ(doc.array_names[1].word, "");
    EXPECT_TRUE(doc.word_counts.size() == 0);

    doc.Flag_Memory = 1;
    doc.before_allocation = nullptr;
    Read(doc, file.path());
    EXPECT_EQ(doc.m_ready, 1);
    EXPECT_EQ(RankedRows(doc), ModelRows("alpha beta beta gamma"));
}

TEST(TxtDoc, OtherExceptionsPassOnAndLeaveTheDocumentClean) {
    TextFile file("alpha beta");
    int waiting = 0;
    CCmdTarget::SetWaitCursorHooks({[&] { ++waiting; }, [&] { --waiting; }});
    CTxtDoc doc;
    doc.before_allocation = [] { throw std::runtime_error("not memory"); };
    doc.m_FileName = file.path();
    EXPECT_THROW(doc.ReadFile(), std::runtime_error);
    CCmdTarget::SetWaitCursorHooks({});
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(doc.fp, nullptr);
    EXPECT_EQ(doc.Flag_Memory, 1);
    EXPECT_EQ(doc.m_ready, 0);
    EXPECT_TRUE(doc.word_counts.size() == 0);
}

TEST(TxtDoc, CountsStopAtTheLargest32BitValue) {
    CTxtDoc doc;
    doc.point = "many";
    doc.hash_func();
    doc.ins_array();
    *doc.word_counts.Find("many") = INT32_MAX - 1;
    doc.ins_array();
    doc.ins_array();
    doc.sort_word();
    EXPECT_EQ(doc.array_names[0].app, INT32_MAX);
    EXPECT_EQ(doc.array_names[0].word, "many");
}

// Random texts of Zipf-like words dressed up with case, marks, digits, long tokens, odd bytes
// and all kinds of white space, ranked by the document and by the plain chain model.
std::string RandomText(std::mt19937& random, int vocabulary, int tokens) {
    std::vector<std::string> words;
    std::uniform_int_distribution<int> length(1, 9), letter(0, 25), percent(0, 99);
    for (int n = 0; n < vocabulary; ++n) {
        std::string word;
        for (int k = length(random); k > 0; --k) word += char('a' + letter(random));
        words.push_back(word);
    }
    std::vector<double> weights;
    for (int n = 1; n <= vocabulary; ++n) weights.push_back(1.0 / n);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    const std::string marks = ".,\"'", blanks = " \t\n\r\v\f", odd = "-0@[`{\x80\xff";
    std::string text;
    for (int n = 0; n < tokens; ++n) {
        std::string token = words[pick(random)];
        const int roll = percent(random);
        if (roll < 20) token[0] = char(token[0] - 32);
        if (roll % 7 == 0) token = marks[roll % 4] + token;
        if (roll % 5 == 0) token += marks[roll % 3];
        if (roll % 11 == 0) token += marks[roll % 2];
        if (roll == 42) token.insert(token.size() / 2, 1, odd[n % odd.size()]);
        if (roll == 43) token += std::string(15, 'q');
        text += token;
        text += blanks[percent(random) % blanks.size()];
    }
    return text;
}

// How a read is spread over threads: one thread, or several with chunks from a few bytes
// (a chunk end at nearly every byte) to many kilobytes.
struct Spread {
    int threads;
    std::size_t chunk_bytes;
};
constexpr Spread kOneThread{1, parallel_word_count::kDefaultChunkBytes};
constexpr Spread kSpreads[] = {kOneThread, {7, 1}, {8, 3}, {7, 64}, {9, 4096}};

Rows ReadSpread(const std::string& text, Spread spread) {
    CTxtDoc doc;
    doc.threads = spread.threads;
    doc.chunk_bytes = spread.chunk_bytes;
    return ReadText(doc, text);
}

// Bytes in memory, read at any offset or only in order, of which those from `broken_at` on
// cannot be read: a read gives the bytes before that offset first and then fails, as on a
// disk with a bad block.
class BrokenSource final : public input::Source {
  public:
    BrokenSource(std::string bytes, bool seekable, std::size_t broken_at = std::string::npos)
        : Source("broken.txt"),
          bytes_(std::move(bytes)),
          seekable_(seekable),
          broken_at_(broken_at) {}

    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        const std::ptrdiff_t got = Bytes(buffer, n, at_);
        if (got > 0) at_ += static_cast<std::size_t>(got);
        return got;
    }
    bool Seekable() const override { return seekable_; }
    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        if (!seekable_) return Source::ReadAt(buffer, n, offset);
        return Bytes(buffer, n, static_cast<std::size_t>(offset));
    }

  private:
    std::ptrdiff_t Bytes(char* buffer, std::size_t n, std::size_t offset) const {
        const std::size_t readable = std::min(bytes_.size(), broken_at_);
        if (offset >= readable) return offset < bytes_.size() ? -1 : 0;
        const std::size_t count = std::min(n, readable - offset);
        std::memcpy(buffer, bytes_.data() + offset, count);
        return static_cast<std::ptrdiff_t>(count);
    }

    const std::string bytes_;
    const bool seekable_;
    const std::size_t broken_at_;
    std::size_t at_ = 0;  // Offset of the next Read.
};

// Reads `text` from a BrokenSource; the rows, or nullopt when the read failed.
std::optional<Rows> ReadBroken(const std::string& text, bool seekable, std::size_t broken_at,
                               Spread spread) {
    CTxtDoc doc;
    doc.threads = spread.threads;
    doc.chunk_bytes = spread.chunk_bytes;
    doc.open_input = [&](const std::string&) {
        return input::Opened{std::make_unique<BrokenSource>(text, seekable, broken_at), {}};
    };
    doc.ReadFile();
    if (doc.m_OpenFailed) {
        EXPECT_EQ(doc.m_ready, 0);
        EXPECT_TRUE(RankedRows(doc).empty());
        return std::nullopt;
    }
    EXPECT_EQ(doc.m_ready, 1);
    return RankedRows(doc);
}

TEST(TxtDoc, RankingMatchesPlainChainModel) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        const int vocabulary = seed % 3 == 0 ? 40 : seed % 3 == 1 ? 900 : 5000;
        const std::string text = RandomText(random, vocabulary, seed <= 4 ? 3000 : 20000);
        const Rows model = ModelRows(text);
        for (const Spread spread : kSpreads) {
            if (spread.chunk_bytes < 64 && seed > 4) continue;  // Tiny chunks on short texts.
            EXPECT_EQ(ReadSpread(text, spread), model)
                << "seed " << seed << ", " << spread.threads << " threads, chunks of "
                << spread.chunk_bytes;
        }
    }
}

TEST(TxtDoc, ChunkEndsAnywhereGiveTheOneThreadRanking) {
    // Chunk ends inside tokens, between the bytes of a CR LF and of a multi-byte character,
    // on and after a Ctrl-Z, inside tokens too long to be words, and at the ends.
    const std::string texts[] = {
        "one two\x1athree three",
        "\x1a alpha",
        "  lead\r\ntrail\r\n\r\nend  ",
        "caf\xc3\xa9 na\xc3\xafve word caf\xc3\xa9 word",
        "abcdefghijklmnopqrst abcdefghijklmnopqrstu " + std::string(70, 'y') + " y. \"y\" y",
        "Same same SAME, same. beta alpha beta alpha\x1a alpha alpha alpha",
        "x\ty\vz\fx\ry\nz",
        "",
    };
    for (const std::string& text : texts) {
        const Rows one = ReadSpread(text, kOneThread);
        EXPECT_EQ(one, ModelRows(text)) << testing::PrintToString(text);
        for (const int threads : {2, 7}) {
            for (std::size_t chunk = 1; chunk <= text.size() + 1; ++chunk) {
                EXPECT_EQ(ReadSpread(text, {threads, chunk}), one)
                    << testing::PrintToString(text) << ", " << threads << " threads, chunks of "
                    << chunk;
                // A pipe is cut as it is read, after white space.
                EXPECT_EQ(ReadBroken(text, false, std::string::npos, {threads, chunk}), one)
                    << testing::PrintToString(text) << ", read in order on " << threads
                    << " threads, chunks of " << chunk;
            }
        }
    }
}

TEST(TxtDoc, ReadErrorFailsTheReadUnlessTheTextEndedBeforeIt) {
    // Bytes from `broken_at` on cannot be read; the Ctrl-Z is at offset 16.
    const std::string text = "alpha beta alpha gamma delta gamma";
    const Rows before_ctrl_z = ModelRows(text);
    struct Case {
        std::size_t broken_at;
        bool fails;
    };
    const Case cases[] = {{0, true},   {3, true},   {11, true},  {16, true},
                          {17, false}, {18, false}, {30, false}, {text.size(), false}};
    for (const Case& c : cases) {
        for (const bool seekable : {true, false}) {
            std::vector<Spread> spreads = {kOneThread};
            for (std::size_t chunk = 1; chunk <= text.size() + 1; ++chunk)
                spreads.push_back({chunk % 2 == 0 ? 7 : 3, chunk});
            for (const Spread spread : spreads) {
                const std::optional<Rows> rows = ReadBroken(text, seekable, c.broken_at, spread);
                EXPECT_EQ(!rows, c.fails)
                    << "broken at " << c.broken_at << (seekable ? ", seekable, " : ", in order, ")
                    << spread.threads << " threads, chunks of " << spread.chunk_bytes;
                if (rows) {
                    EXPECT_EQ(*rows, before_ctrl_z);
                }
            }
        }
    }
}

TEST(TxtDoc, LargeVocabularyAcrossReadChunksMatchesPlainChainModel) {
    // Enough distinct words for the counter to grow past 2 MiB, in a text longer than a
    // read chunk.
    std::mt19937 random(2026);
    const std::string text = RandomText(random, 80000, 150000);
    ASSERT_GT(text.size(), 2u * 256 * 1024);
    const Rows model = ModelRows(text);
    for (const Spread spread : {kOneThread, Spread{7, 4096}, Spread{8, 1 << 16}})
        EXPECT_EQ(ReadSpread(text, spread), model) << spread.threads << " threads";
}

}  // namespace
