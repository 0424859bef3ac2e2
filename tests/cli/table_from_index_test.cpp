// The word table counted from the line starts that the record index found, without tallying
// the chunks first: the same table as one scan, at every chunk end and on odd lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cli/indexed_chunks.h"
#include "input/memory_source.h"
#include "records/record_files.h"
#include "sequence/dnadoc.h"

namespace {

struct Table {
    std::vector<int32_t> counts;
    std::string no_sequence;
    friend bool operator==(const Table&, const Table&) = default;
};

// How the table's threads learn the state at the start of each chunk.
enum class From { kOneScan, kStarts, kChunks };

// The index's chunks with every start claiming `shift` bases more.
class Shifted final : public parallel_table::KnownChunks {
  public:
    Shifted(records::SingleGenBankChunks& chunks, int shift) : chunks_(chunks), shift_(shift) {}
    bool Next(Piece& piece) override {
        if (!chunks_.Next(piece)) return false;
        piece.start.bases_before += shift_;
        return true;
    }
    Outcome Finish() override { return chunks_.Finish(); }

  private:
    cli::IndexedChunks chunks_;
    const int shift_;
};

// The table of `content`'s one GenBank record, its lines indexed on `threads` threads in
// chunks of `chunk_bytes`; with `shift`, every known start claims that many bases more.
Table TableOf(const std::string& content, int length, int threads, std::size_t chunk_bytes,
              From from, int shift = 0) {
    const auto input = input::MemorySource("in", content);
    records::RecordFiles files(*input);
    EXPECT_TRUE(files.Start());
    EXPECT_TRUE(files.Next());
    CDnaDoc doc;
    doc.OldFileName = "record";
    doc.open_input = [&files](const std::string&) { return input::Opened{files.Open(), {}}; };
    doc.m_Ready = 1;
    doc.m_Length = static_cast<uint16_t>(length);
    doc.threads = from == From::kOneScan ? 1 : threads;
    const bool counted = from == From::kChunks && files.IndexWhileCounted(threads, chunk_bytes);
    if (counted) {
        doc.known_chunks = std::make_shared<Shifted>(*files.CountingChunks(), shift);
    } else {
        EXPECT_TRUE(files.IndexOnThreads(threads, chunk_bytes));
        for (const records::SequenceLineStart& start : files.SequenceChunkStarts())
            doc.known_starts.push_back(
                {start.offset, start.bases_before + shift, start.expects_group});
        if (from == From::kOneScan) doc.known_starts.clear();
    }
    doc.ReadFileTable();
    EXPECT_FALSE(doc.m_OpenFailed);
    if (counted) {
        EXPECT_TRUE(files.FinishIndexWhileCounted());
    }
    Table table;
    for (int i = 0; i < doc.limit_array; ++i) table.counts.push_back(doc.sort_arr[i].app);
    table.no_sequence = doc.m_NoSequence;
    return table;
}

// One record of numbered lines, with odd lines and odd bytes mixed in: lines that end in a
// number, tokens that begin with a digit or a sign, upper case, n, CR LF, blank lines.
std::string RandomRecord(std::mt19937& random) {
    auto pick = [&](const std::vector<std::string>& choices) {
        return choices[random() % choices.size()];
    };
    const std::string eol = random() % 4 == 0 ? "\r\n" : "\n";
    std::string file = "LOCUS       ONE 1 bp" + eol + "DEFINITION  x" + eol + "ORIGIN" + eol;
    const int lines = 1 + static_cast<int>(random() % 40);
    for (int l = 0; l < lines; ++l) {
        const bool odd = random() % 5 == 0;
        file += std::string(1 + random() % 9, ' ') + std::to_string(1 + 60 * l);
        const int groups = static_cast<int>(random() % 7);
        for (int g = 0; g < groups; ++g) {
            file += pick({" ", " ", "  ", "\t"});
            const int bases = 1 + static_cast<int>(random() % 12);
            for (int b = 0; b < bases; ++b)
                file += odd ? "acgtnACGTNry-*1.%"[random() % 17] : "acgt"[random() % 4];
        }
        if (odd) file += pick({" 61", " 7 ", "", " -", " 1a"});
        file += eol;
        if (random() % 15 == 0) file += pick({"", "  ", " 12", "x"}) + eol;
    }
    file += pick({"//" + eol, "", "//" + eol + "tail 1 acg" + eol});
    return file;
}

TEST(TableFromIndex, CountsAsOneScanDoes) {
    std::mt19937 random(20261222);
    std::vector<std::string> contents = {
        "LOCUS A\nORIGIN\n        1 acgtacgtac gtacgtacgt\n       21 ttttt\n//\n",
        // A line that ends in a number makes the next line's first token a group.
        "LOCUS A\nORIGIN\n  1 acg 7\n-cgt acg\n 1 acg 61\n\n  tt\n  9\n*ga\n//\nafter 1\n",
        "LOCUS A\nORIGIN\n 1 ACGTAC\r\n 7 gtnnac\r\n//\r\n",
        "LOCUS A\nORIGIN\n1\n2\n3 acg\n",
        "LOCUS A\nORIGIN\n 1 acg\n//\n 2 ttt gga\n 3 cc\n",
    };
    for (int i = 0; i < 120; ++i) contents.push_back(RandomRecord(random));
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        for (const int length : {3, 5, 6}) {
            const Table expected = TableOf(content, length, 1, 64, From::kOneScan);
            for (const From from : {From::kStarts, From::kChunks}) {
                for (const std::size_t chunk_bytes : {1, 2, 7, 40, 1 << 20}) {
                    for (const int threads : {2, 8}) {
                        EXPECT_EQ(TableOf(content, length, threads, chunk_bytes, from), expected)
                            << "L " << length << ", " << threads << " threads, chunks of "
                            << chunk_bytes << (from == From::kChunks ? ", as read" : "");
                    }
                }
            }
        }
    }
}

TEST(TableFromIndex, GoesByTheStartsTheIndexGives) {
    // Wrong starts give a wrong table: the threads count from them and tally nothing.
    std::string content = "LOCUS A\nORIGIN\n";
    for (int line = 0; line < 50; ++line)
        content += "        " + std::to_string(1 + 60 * line) + " acgtaacgta ccgtacggta\n";
    content += "//\n";
    const Table expected = TableOf(content, 3, 1, 64, From::kOneScan);
    for (const From from : {From::kStarts, From::kChunks}) {
        EXPECT_EQ(TableOf(content, 3, 4, 64, from), expected);
        EXPECT_NE(TableOf(content, 3, 4, 64, from, 1), expected);
    }
}

}  // namespace
