// The scans read the file through a fixed buffer; where its blocks end must never show in a
// result, whatever the tokens, numbers and line ends that a block end cuts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequence/dnadoc.h"
#include "sequence_files.h"

namespace {

// Runs one document through four table scans and then six graph scans at the given block size, and
// flattens what they leave in it into one list of numbers. The size is set before the first scan,
// and a single CDnaDoc serves them all, so state carries over from each scan to the next. The test
// takes the list made with the default size as its yardstick and compares the others with it
// whole: it checks agreement, not that the numbers are right.
std::vector<int64_t> Results(const std::string& path, size_t block_size) {
    CDnaDoc doc;
    doc.fp.SetBlockSize(block_size);
    doc.OldFileName = path;
    std::vector<int64_t> results;
    for (uint16_t length = 3; length <= 6; ++length) {
        doc.m_Length = length;
        doc.ReadFileTable();
        for (int i = 0; i < doc.limit_array; ++i) {
            results.push_back(doc.sort_arr[i].app);
            results.push_back(std::hash<std::string>()(doc.sort_arr[i].dna));
        }
    }
    doc.flag_eq_file = 0;
    doc.ReadFileGraph();
    const std::pair<int32_t, int32_t> zooms[] = {
        {1, 100}, {77, 650}, {301, 302}, {59, 61}, {640, 9}};
    // One pass more than there are zooms: pass 0 records the graph read with flag_eq_file 0,
    // passes 1 to 5 the zooms. Recording comes before the next zoom overwrites min_num and
    // max_num, and the break keeps zooms[5] from being read.
    for (size_t z = 0; z <= std::size(zooms); ++z) {
        for (const int64_t value : {doc.min_num, doc.max_num, doc.init_max_num, doc.scale,
                                    doc.max_array, doc.base, doc.max_step})
            results.push_back(value);
        for (int i = 0; i <= doc.max_array; ++i) results.push_back(doc.step[i]);
        if (z == std::size(zooms)) break;
        doc.min_num = zooms[z].first;
        doc.max_num = zooms[z].second;
        doc.flag_eq_file = 1;
        doc.ReadFileGraph();
    }
    return results;
}

TEST(BlockSize, ResultsDoNotDependOnWhereBlocksEnd) {
    std::string bases;
    // Stepping by 7 visits all 15 letters, beginning a, g, Y, c; i / 13 shifts the walk so that it
    // does not simply repeat every 15 bases.
    for (int i = 0; i < 700; ++i) bases += "acgtnacgtgcaatY"[(i * 7 + i / 13) % 15];
    const std::string files[] = {
        test_files::Write("blocks_genbank.dna", test_files::GenBank(bases)),
        test_files::Write("blocks_crlf.dna", test_files::GenBank(bases, 50, 7, "\r\n")),
        test_files::Write("blocks_long_token.dna", test_files::GenBank(bases, 700, 700)),
        std::string(QUORVEL_SOURCE_DIR) + "/examples/sample.dna",
    };
    for (const std::string& path : files) {
        const std::vector<int64_t> expected = Results(path, ByteStream::kDefaultBlockSize);
        for (const size_t block_size : {1, 2, 3, 7, 64, 1000}) {
            EXPECT_EQ(Results(path, block_size), expected)
                << path << " in blocks of " << block_size;
        }
    }
}

}  // namespace
