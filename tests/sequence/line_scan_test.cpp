// The 32-byte path of the line scans gives exactly what the byte path gives: for lines of every
// length up to past three blocks, with every unusual byte (upper case, n, digits, NUL, Ctrl-Z,
// bytes of 128 and above, the blanks, the bytes around the group-start ranges) at every place,
// each line ending at the end of readable memory so that a read past it would fault. Then the
// documents give the same tables and walks either way.
#include "sequence/line_scan.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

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

struct Results {
    int64_t line_end = -1;  // Offset of the line feed GroupsLineEnd finds, -1 for none.
    line_scan::Counts counts;
    int64_t bases = 0;
    line_scan::Tiling tiling;
    std::vector<int64_t> words;
    bool operator==(const Results& other) const {
        return line_end == other.line_end && bases == other.bases &&
               counts.chars == other.counts.chars && counts.by_code == other.counts.by_code &&
               tiling.code == other.tiling.code && tiling.bits == other.tiling.bits &&
               tiling.lane == other.tiling.lane && tiling.skipped == other.tiling.skipped &&
               words == other.words;
    }
};

Results Scan(const char* p, const char* end, const line_scan::Tiling& start, bool vectorised) {
    VectorisedScope scope(vectorised);
    Results results;
    const char* const line_end = line_scan::GroupsLineEnd(p, end);
    results.line_end = line_end == nullptr ? -1 : line_end - p;
    results.counts = line_scan::CountCharacters(p, end);
    results.bases = line_scan::CountBases(p, end);
    results.tiling = start;
    results.words.assign((std::size_t{1} << start.word_bits) * 4, 0);
    line_scan::TileWords(p, end, results.words.data(), results.tiling);
    return results;
}

TEST(LineScan, VectorisedPathMatchesTheBytePathForEveryByteAtEveryPlace) {
    {
        VectorisedScope probe(true);
        if (!line_scan::Vectorised()) GTEST_SKIP() << "no AVX2 here";
    }
    const std::string odd_bytes("ACGTNn7 \t\r\v\f\n!`z{@[Z\x7f\x1a\0\x80\xc3\xff", 26);
    std::mt19937 random(11);
    GuardedPage page;
    for (std::size_t length = 1; length <= 100; ++length) {
        std::string line;
        for (std::size_t i = 0; i < length; ++i)
            line += random() % 11 == 10 ? ' ' : "acgt"[random() % 4];
        // Most lines end with their line feed, as in a file, and some have the next line's
        // number after it; others run to the end of memory.
        if (length % 3 != 0) line.back() = '\n';
        if (length % 3 == 1) line += "   61 ag";
        for (std::size_t at = 0; at < line.size(); ++at) {
            for (const char odd : odd_bytes) {
                std::string changed = line;
                changed[at] = odd;
                const char* const p = page.Place(changed);
                line_scan::Tiling start;
                start.word_bits = 6 + 2 * static_cast<unsigned>((length + at) % 4);
                start.bits = 2 * static_cast<unsigned>(at % (start.word_bits / 2));
                start.code = static_cast<unsigned>(random()) & ((1u << start.bits) - 1);
                start.lane = static_cast<unsigned>(at % 4);
                const char* const end = p + changed.size();
                ASSERT_EQ(Scan(p, end, start, true), Scan(p, end, start, false))
                    << testing::PrintToString(changed);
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
