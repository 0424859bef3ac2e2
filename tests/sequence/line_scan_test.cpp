// The 32-byte path of the line scans gives exactly what the byte path gives: for lines of every
// length up to past four blocks, for words of one to six bases, with every unusual byte (upper
// case, n, digits, NUL, Ctrl-Z, bytes of 128 and above, the blanks, the bytes around the
// group-start ranges) at every place, each line (or the next line after it) ending at the end of
// readable memory so that a read past it would fault. Then the documents give the same tables and
// walks either way.
#include "sequence/line_scan.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sequence/dnadoc.h"
#include "sequence_files.h"

namespace {

// Restores the path the processor would take.
class VectorisedScope {
  public:
    explicit VectorisedScope(bool on) : before_(line_scan::Vectorised()) {
        line_scan::SetVectorised(on);
    }
    ~VectorisedScope() { line_scan::SetVectorised(before_); }

  private:
    const bool before_;
};

// A page of memory followed by one that cannot be read.
class GuardedPage {
  public:
    GuardedPage() : size_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
        void* const memory =
            ::mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(memory, MAP_FAILED);
        base_ = static_cast<char*>(memory);
        EXPECT_EQ(::mprotect(base_ + size_, size_, PROT_NONE), 0);
    }
    ~GuardedPage() { ::munmap(base_, 2 * size_); }
    // `line` copied so that it ends where readable memory ends.
    const char* Place(const std::string& line) {
        char* const at = base_ + size_ - line.size();
        std::memcpy(at, line.data(), line.size());
        return at;
    }

  private:
    const std::size_t size_;
    char* base_ = nullptr;
};

// The word counters of TileWords and of TileLine on one path: made once, large enough for
// words of six bases, and cleared after each comparison, so that no scan pays for a large
// allocation.
struct Counters {
    std::vector<int64_t> words = std::vector<int64_t>(std::size_t{1} << 14);
    std::vector<int64_t> line_words = std::vector<int64_t>(std::size_t{1} << 14);
};

struct Results {
    int64_t line_end = -1;  // Offset of the line feed GroupsLineEnd finds, -1 for none.
    line_scan::Counts counts;
    int64_t bases = 0;
    line_scan::Tiling tiling;
    // The same from TileLine, over [p, end), which holds the line feed, if any, and more.
    int64_t tile_line_end = -1;
    line_scan::Tiling line_tiling;
    bool operator==(const Results& other) const {
        const auto same_tiling = [](const line_scan::Tiling& a, const line_scan::Tiling& b) {
            return a.code == b.code && a.bits == b.bits && a.lane == b.lane &&
                   a.skipped == b.skipped;
        };
        return line_end == other.line_end && bases == other.bases &&
               counts.chars == other.counts.chars && counts.by_code == other.counts.by_code &&
               same_tiling(tiling, other.tiling) && tile_line_end == other.tile_line_end &&
               same_tiling(line_tiling, other.line_tiling);
    }
};

Results Scan(const char* p, const char* end, const line_scan::Tiling& start, bool vectorised,
             Counters& counters) {
    VectorisedScope scope(vectorised);
    Results results;
    const char* const line_end = line_scan::GroupsLineEnd(p, end);
    results.line_end = line_end == nullptr ? -1 : line_end - p;
    results.counts = line_scan::CountCharacters(p, end);
    results.bases = line_scan::CountBases(p, end);
    results.tiling = start;
    line_scan::TileWords(p, end, counters.words.data(), results.tiling);
    results.line_tiling = start;
    const char* const tiled =
        line_scan::TileLine(p, end, counters.line_words.data(), results.line_tiling);
    results.tile_line_end = tiled == nullptr ? -1 : tiled - p;
    return results;
}

// Whether both paths counted the same words of `word_bits`; clears the counters.
bool SameWordsCleared(Counters& one, Counters& other, unsigned word_bits) {
    const std::size_t bytes = (std::size_t{1} << word_bits) * 4 * sizeof(int64_t);
    const bool same = std::memcmp(one.words.data(), other.words.data(), bytes) == 0 &&
                      std::memcmp(one.line_words.data(), other.line_words.data(), bytes) == 0;
    for (Counters* counters : {&one, &other}) {
        std::memset(counters->words.data(), 0, bytes);
        std::memset(counters->line_words.data(), 0, bytes);
    }
    return same;
}

TEST(LineScan, VectorisedPathMatchesTheBytePathForEveryByteAtEveryPlace) {
    {
        VectorisedScope probe(true);
        if (!line_scan::Vectorised()) GTEST_SKIP() << "no AVX2 here";
    }
    const std::string odd_bytes("ACGTNn7 \t\r\v\f\n!`z{@[Z\x7f\x1a\0\x80\xc3\xff", 26);
    std::mt19937 random(11);
    GuardedPage page;
    Counters vectorised;
    Counters bytes;
    // Lines up to past four blocks, the most TileLine takes in one pass.
    for (std::size_t length = 1; length <= 140; ++length) {
        std::string line;
        for (std::size_t i = 0; i < length; ++i)
            line += random() % 11 == 10 ? ' ' : "acgt"[random() % 4];
        // Most lines end with their line feed, as in a file, and some have the next line after
        // it, long enough for a block to be read past their end; others run to the end of
        // memory.
        if (length % 3 != 0) line.back() = '\n';
        if (length % 3 == 1) line += "   61 agtcaggatc ctgaatcgga ttacagcatg acctagtaca\n";
        for (std::size_t at = 0; at < std::min(line.size(), length + 8); ++at) {
            for (const char odd : odd_bytes) {
                std::string changed = line;
                changed[at] = odd;
                const char* const p = page.Place(changed);
                line_scan::Tiling start;
                start.word_bits = 2 + 2 * static_cast<unsigned>((length + at) % 6);
                start.bits = 2 * static_cast<unsigned>(at % (start.word_bits / 2));
                start.code = static_cast<unsigned>(random()) & ((1u << start.bits) - 1);
                start.lane = static_cast<unsigned>(at % 4);
                const char* const end = p + changed.size();
                ASSERT_EQ(Scan(p, end, start, true, vectorised), Scan(p, end, start, false, bytes))
                    << testing::PrintToString(changed) << " word bits " << start.word_bits;
                ASSERT_TRUE(SameWordsCleared(vectorised, bytes, start.word_bits))
                    << testing::PrintToString(changed) << " word bits " << start.word_bits;
            }
        }
    }
}

// Files with lines of the usual layout, in which odd bytes stand anywhere.
std::string OddFile(unsigned seed) {
    std::mt19937 random(seed);
    std::string bases;
    for (int i = 0; i < 3000; ++i) {
        const unsigned r = random() % 200;
        bases += r < 6 ? "NnAc7\x1a"[r] : r == 6 ? '\0' : r == 7 ? '\xe9' : "acgt"[r % 4];
    }
    return test_files::GenBank(bases, 60 + static_cast<int>(seed % 3) * 10, 10,
                               seed % 2 ? "\r\n" : "\n");
}

std::vector<int64_t> TablesAndWalks(const std::string& path, int threads) {
    CDnaDoc doc;
    doc.OldFileName = path;
    doc.threads = threads;
    doc.chunk_bytes = 97;
    std::vector<int64_t> results;
    for (uint16_t length = 3; length <= 6; ++length) {
        doc.m_Length = length;
        doc.ReadFileTable();
        for (int i = 0; i < doc.limit_array; ++i) results.push_back(doc.sort_arr[i].app);
    }
    doc.flag_eq_file = 0;
    doc.ReadFileGraph();
    const std::pair<int32_t, int32_t> zooms[] = {{1, 500}, {77, 2900}, {1500, 1501}, {2000, 9000}};
    for (const auto& [first, last] : zooms) {
        for (const int64_t value :
             {doc.min_num, doc.max_num, doc.scale, doc.max_array, doc.base, doc.max_step})
            results.push_back(value);
        for (int i = 0; i <= doc.max_array; ++i) results.push_back(doc.step[i]);
        doc.min_num = first;
        doc.max_num = last;
        doc.flag_eq_file = 1;
        doc.ReadFileGraph();
    }
    return results;
}

TEST(LineScan, DocumentsGiveTheSameResultsOnEitherPath) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const std::string path = test_files::Write("odd.dna", OddFile(seed));
        std::vector<int64_t> bytes_path;
        {
            VectorisedScope scope(false);
            bytes_path = TablesAndWalks(path, 1);
        }
        VectorisedScope scope(true);
        for (const int threads : {1, 7}) EXPECT_EQ(TablesAndWalks(path, threads), bytes_path);
    }
}

}  // namespace
