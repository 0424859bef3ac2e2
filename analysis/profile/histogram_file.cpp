#include "analysis/profile/histogram_file.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "analysis/kmers/kmer_code.h"

namespace analysis {
namespace {

// The first line that is not blank and not a `#` note.
std::string_view FirstDataLine(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start != std::string_view::npos && line[start] != '#') return line.substr(start);
    }
    return {};
}

// "c n": two whole numbers apart by tabs or spaces, nothing else; the first byte after the
// line's end is not looked at.
bool ParsePair(std::string_view line, std::uint64_t& count, std::uint64_t& kmers) {
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    auto [after_count, count_error] = std::from_chars(p, end, count);
    if (count_error != std::errc() || after_count == end ||
        (*after_count != ' ' && *after_count != '\t'))
        return false;
    p = after_count;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    auto [after_kmers, kmers_error] = std::from_chars(p, end, kmers);
    if (kmers_error != std::errc()) return false;
    p = after_kmers;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
    return p == end;
}

std::optional<std::string> Finish(HistogramInput& input) {
    std::sort(input.bins.begin(), input.bins.end(),
              [](const auto& a, const auto& b) { return a.count < b.count; });
    for (std::size_t i = 1; i < input.bins.size(); ++i)
        if (input.bins[i].count == input.bins[i - 1].count)
            return "count " + std::to_string(input.bins[i].count) + " is given twice";
    if (input.bins.empty()) return "it holds no histogram";
    return std::nullopt;
}

std::optional<std::string> ReadTsv(std::string_view text, HistogramInput& input) {
    std::size_t number = 0;
    bool headed = false;  // A `# file=` line opened a histogram.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos) continue;
        if (line[start] == '#') {
            if (line.substr(start).starts_with("# file=")) {
                if (headed) return "line " + std::to_string(number) +
                                   ": a second histogram; profile one at a time";
                headed = true;
            }
            continue;
        }
        HistogramBin bin{};
        if (!ParsePair(line, bin.count, bin.kmers))
            return "line " + std::to_string(number) + ": not a count and a number of k-mers";
        if (bin.count == 0) return "line " + std::to_string(number) + ": a count of 0";
        if (bin.kmers > 0) input.bins.push_back(bin);
    }
    return Finish(input);
}

std::optional<std::string> ReadJson(const std::string& text, HistogramInput& input) {
    simdjson::dom::parser parser;
    simdjson::dom::document_stream stream;
    if (parser.parse_many(text).get(stream) != simdjson::SUCCESS) return "it is not JSON";
    std::size_t objects = 0;
    for (auto document : stream) {
        if (++objects > 1) return "a second histogram; profile one at a time";
        simdjson::dom::object object;
        simdjson::dom::array histogram;
        if (document.get_object().get(object) || object["histogram"].get(histogram))
            return "it is not a histogram of k-mer counts";
        int64_t k = 0;
        if (object["k"].get(k) == simdjson::SUCCESS) {
            if (k < 1 || k > kMaxKmerLength) return "its k is not 1 to 31";
            input.k = static_cast<int>(k);
        }
        bool canonical = false;
        if (object["canonical"].get(canonical) == simdjson::SUCCESS) input.canonical = canonical;
        int64_t step = 0;
        if (object["step"].get(step) == simdjson::SUCCESS) input.step = step;
        for (auto entry : histogram) {
            HistogramBin bin{};
            if (entry["count"].get(bin.count) || entry["kmers"].get(bin.kmers) || bin.count == 0)
                return "a histogram entry without a count and its k-mers";
            if (bin.kmers > 0) input.bins.push_back(bin);
        }
    }
    if (stream.truncated_bytes() != 0) return "the last object is cut short";
    return Finish(input);
}

}  // namespace

bool LooksLikeHistogram(std::string_view head) {
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return false;
    if (head[first] == '{') return true;
    std::uint64_t count = 0, kmers = 0;
    return ParsePair(FirstDataLine(head), count, kmers);
}

std::optional<std::string> ReadHistogram(const std::string& text, HistogramInput& input) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '{') return ReadJson(text, input);
    return ReadTsv(text, input);
}

bool ReadMore(input::Source& source, std::string& text, std::size_t limit) {
    while (limit > 0) {
        const std::size_t size = text.size();
        const std::size_t block = std::min<std::size_t>(limit, std::size_t{1} << 20);
        text.resize(size + block);
        const std::ptrdiff_t got = source.Read(text.data() + size, block);
        if (got < 0) {
            text.resize(size);
            return false;
        }
        text.resize(size + static_cast<std::size_t>(got));
        if (got == 0) break;
        limit -= static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::string> ReadHistogramFile(input::Source& source, std::string& text,
                                             HistogramInput& input) {
    if (!ReadMore(source, text, SIZE_MAX)) return source.Error();
    if (auto problem = ReadHistogram(text, input)) return problem;
    if (input.step && *input.step != 1)
        return "its words were counted every " + std::to_string(*input.step) +
               " bases; a profile needs --step 1";
    if (input.canonical && !*input.canonical)
        return std::string("its strands were counted apart; a profile needs --canonical");
    return std::nullopt;
}

}  // namespace analysis
