// Feeds arbitrary bytes as a sequence file, from memory, to the word table and the walk with
// zooms, read once through the normal buffer with the table counted by the counting threads'
// code (an input this short never starts a thread) and once through a tiny buffer with the
// table counted by the one scan, each reading marking lines for its zooms at its own spacing.
// Both readings must agree, and every result must keep the document's invariants; any
// violation aborts the run.
//
// Input: byte 0 the word length (low 2 bits) and the normal reading's lines per mark (the
// rest), byte 1 the up directions, byte 2 the tiny block size (low 6 bits; see TinyBlockSize) and
// the tiny reading's lines per mark (top 2 bits), bytes 3..14 three zoom ranges of two 16-bit
// positions each; the rest is the file.
#include <malloc.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/memory_source.h"
#include "sequence/dnadoc.h"

namespace {

constexpr size_t kParameterBytes = 15;

// Each execution allocates and frees the same large counters. The allocator keeps freed memory
// for the next execution instead of giving it back to the system, whose fresh pages would be
// faulted in and cleared anew every time: a cost a reading pays once per file, not per file
// again and again.
[[maybe_unused]] const bool kAllocatorKeepsMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The whole range's last line read forwards, the plain way: the last line after the first
// sequence line whose first token begins with a digit. Nothing when the scan fails.
std::optional<int64_t> WholeLastOracle(std::string_view file) {
    size_t at = 0;
    bool origin = false;
    while (at < file.size() && !origin) {
        size_t line_end = file.find('\n', at);
        if (line_end == std::string_view::npos) line_end = file.size();
        size_t token = at;
        while (token < line_end && IsBlank(file[token])) ++token;
        size_t token_end = token;
        while (token_end < line_end && !IsBlank(file[token_end])) ++token_end;
        origin = file.substr(token, token_end - token) == "ORIGIN";
        at = line_end + 1;
    }
    if (!origin) return std::nullopt;
    while (at < file.size() && IsBlank(file[at])) ++at;
    if (at >= file.size()) return std::nullopt;
    size_t first_end = at;
    while (first_end < file.size() && !IsBlank(file[first_end])) ++first_end;
    if (PositionNumber::Of(file.substr(at, first_end - at)) != 1) return std::nullopt;
    int64_t last = 1;
    size_t line = file.find('\n', first_end);
    while (line != std::string_view::npos) {
        size_t token = line + 1;
        while (token < file.size() && file[token] != '\n' && IsBlank(file[token])) ++token;
        if (token < file.size() && file[token] >= '0' && file[token] <= '9') {
            size_t token_end = token;
            while (token_end < file.size() && !IsBlank(file[token_end])) ++token_end;
            last = PositionNumber::Of(file.substr(token, token_end - token));
        }
        line = file.find('\n', line + 1);
    }
    return last;
}

// The code of a lower-case word of the bases a, g, c, t (the first base the lowest digit), or
// nothing for any other text.
std::optional<unsigned> CodeOf(std::string_view word) {
    unsigned code = 0;
    for (size_t p = word.size(); p-- > 0;) {
        unsigned digit;
        switch (word[p]) {
            case 'a':
                digit = 0;
                break;
            case 'g':
                digit = 1;
                break;
            case 'c':
                digit = 2;
                break;
            case 't':
                digit = 3;
                break;
            default:
                return std::nullopt;
        }
        code = code << 2 | digit;
    }
    return code;
}

// The tiny reading's block: 1 to 64 bytes, as the byte says, but at least an eighth of the
// file. Every pass over the file still ends a block at eight places or more, which the input
// can put anywhere, while a long input does not go through the slow path of a block end at
// nearly every byte, a cost that grows with the input and that the short inputs already show.
size_t TinyBlockSize(uint8_t byte, size_t file_size) {
    return std::max<size_t>(1 + byte % 64, file_size / 8);
}

std::vector<int64_t> Compute(const uint8_t* data, const std::string& file, size_t block_size,
                             int threads, int32_t marked_lines) {
    CDnaDoc doc;
    doc.threads = threads;
    doc.marked_lines = marked_lines;
    doc.fp.SetBlockSize(block_size);
    doc.OldFileName = "fuzz.dna";
    doc.open_input = input::MemoryOpener(file);
    doc.m_Length = static_cast<uint16_t>(3 + data[0] % 4);
    doc.m_A_up = data[1] & 1, doc.m_C_up = (data[1] >> 1) & 1;
    doc.m_G_up = (data[1] >> 2) & 1, doc.m_T_up = (data[1] >> 3) & 1;
    std::vector<int64_t> results;

    doc.ReadFileTable();
    Check(!doc.m_OpenFailed && !doc.m_InputChanged, "the input reads");
    Check(doc.limit_array == std::min(200, 1 << (2 * doc.m_Length)), "row count");
    // Each row's word spelled back into its code: a word is listed at most once.
    std::bitset<CDnaDoc::kCodes> listed;
    for (int i = 0; i < doc.limit_array; ++i) {
        const CDnaDoc::sort& row = doc.sort_arr[i];
        Check(row.dna.size() == doc.m_Length, "word length");
        const std::optional<unsigned> code = CodeOf(row.dna);
        Check(code.has_value(), "words of the four bases");
        Check(!listed[*code], "no word twice");
        listed[*code] = true;
        Check(row.app >= 0 && (i == 0 || row.app <= doc.sort_arr[i - 1].app), "counts descend");
        results.push_back(row.app);
    }

    doc.flag_eq_file = 0;
    doc.ReadFileGraph();
    for (int zoom = 0; zoom <= 3; ++zoom) {
        Check(doc.m_Ready_Graph == 1, "walk ready");
        Check(doc.scale >= 1, "scale");
        Check(doc.max_array >= -1 && doc.max_array <= 600, "entries");
        Check(doc.step[0] == 0, "entry 0");
        for (int i = 1; i <= doc.max_array + 1; ++i)
            Check(std::abs(doc.step[i]) <= doc.max_step, "max_step bounds the entries");
        Check(doc.init_min_num == 0 || doc.init_min_num == 1, "whole range starts at 1");
        for (const int64_t value : {doc.min_num, doc.max_num, doc.init_max_num, doc.scale,
                                    doc.max_array, doc.base, doc.max_step})
            results.push_back(value);
        for (int i = 0; i <= doc.max_array + 1; ++i) results.push_back(doc.step[i]);
        if (zoom == 3) break;
        const uint8_t* range = data + 3 + 4 * zoom;
        doc.min_num = 1 + (range[0] | range[1] << 8);
        doc.max_num = 1 + (range[2] | range[3] << 8);
        doc.flag_eq_file = 1;
        doc.ReadFileGraph();
    }
    return results;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kParameterBytes) return 0;
    const std::string file(reinterpret_cast<const char*>(data) + kParameterBytes,
                           size - kParameterBytes);
    {
        CDnaDoc doc;
        Check(doc.fp.Open(input::MemorySource("fuzz.dna", file)), "the input opens");
        const bool found = doc.Find_max_min();
        const std::optional<int64_t> expected = WholeLastOracle(file);
        Check(found == expected.has_value(), "whole-range scan succeeds as read forwards");
        if (found) Check(doc.init_max_num == *expected, "whole range ends as read forwards");
    }
    const std::vector<int64_t> normal =
        Compute(data, file, ByteStream::kDefaultBlockSize, 2, 1 + (data[0] >> 2) % 8);
    // The tiny reading keeps the document's spacing of marks for most kept inputs, which leaves
    // a short file's zooms to scan from its first line.
    const int32_t tiny_marks[] = {CDnaDoc().marked_lines, 1, 2, 5};
    const std::vector<int64_t> tiny =
        Compute(data, file, TinyBlockSize(data[2], file.size()), 1, tiny_marks[data[2] >> 6]);
    Check(normal == tiny, "block size and the way of counting change nothing");
    return 0;
}
