/*
 * Runs records::ReadRecords over small in-memory files and checks both of its results: the calls
 * it makes on a sink and the report it returns. The sink turns its calls into one string per
 * record, so a parameterised test can compare them with expected lists and then compare the
 * report's records with the same strings. Each case is read twice, once straight from memory and
 * once through a source that gives a few bytes at a time, with the same expectations. Separate
 * tests cover the counts of skipped characters, refused input and a source longer than it says.
 */
#include "records/read_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "input/memory_source.h"
#include "tests/input/understated_source.h"

namespace {

// Hands a source's bytes on in reads of 1 to 7 bytes.
class TrickleSource : public input::Source {
  public:
    // The base class is initialised before inner_, so inner->Name() is called while the parameter
    // still owns the source.
    explicit TrickleSource(std::unique_ptr<input::Source> inner)
        : Source(inner->Name()), inner_(std::move(inner)) {}
    // The sizes go round in a fixed cycle, so a failing case fails the same way on each run.
    // Taking the smaller of the two sizes keeps the read within the caller's buffer.
    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        // From 0 this gives 1, 2, 3 and so on to 7, then 7 % 7 + 1 = 1 again; it is never 0, which
        // would ask for an empty read.
        next_ = next_ % 7 + 1;
        return inner_->Read(buffer, std::min<std::size_t>(n, next_));
    }

  private:
    std::unique_ptr<input::Source> inner_;
    std::size_t next_ = 0;
};

// Keeps what the reader hands over, one "name#index:characters" entry per record.
class RecordingSink : public records::SequenceSink {
  public:
    // A record may begin only after the one before it has ended. The entry pushed here is the one
    // Characters() appends to.
    void BeginRecord(const records::RecordInfo& info) override {
        EXPECT_FALSE(open_);
        open_ = true;
        seen.push_back(info.name + "#" + std::to_string(info.index) + ":");
    }
    // Pieces are joined, so where the reader splits a sequence does not matter, but an empty piece
    // counts as a failure.
    void Characters(const char* p, std::size_t n) override {
        EXPECT_TRUE(open_);
        EXPECT_GT(n, 0u);
        seen.back().append(p, n);
    }
    void EndRecord() override {
        EXPECT_TRUE(open_);
        open_ = false;
    }
    std::vector<std::string> seen;

  private:
    bool open_ = false;
};

// One input file and what reading it must give. A record with a problem has an entry in problems
// but none in seen, so the two lists can differ in length.
struct ReadCase {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    const char* content;
    records::Format format;
    std::vector<std::string> seen;      // What the sink must get.
    std::vector<std::string> problems;  // Each record's problem, in order.
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class ReadRecordsFormats : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadRecordsFormats, HandsEachRecordsSequenceCharacters) {
    const ReadCase& c = GetParam();
    // Tiny reads put the ends of the source's blocks inside every line and token.
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "one read" : "reads of any size");
        TrickleSource trickle(input::MemorySource("dir/file.seq", c.content));
        std::unique_ptr<input::Source> memory = input::MemorySource("dir/file.seq", c.content);
        RecordingSink sink;
        const records::ReadReport report =
            records::ReadRecords(whole ? *memory : static_cast<input::Source&>(trickle), sink);
        ASSERT_EQ(report.error, "");
        EXPECT_EQ(report.format, c.format);
        EXPECT_EQ(sink.seen, c.seen);
        // The report names each record handed over as the sink saw it.
        std::vector<std::string> reported, handed;
        // Records with a problem are left out because the sink is never told of them.
        for (const auto& record : report.records)
            if (record.problem.empty())
                reported.push_back(record.info.name + "#" + std::to_string(record.info.index));
        // Cuts "ONE#1:acgt" down to "ONE#1"; this relies on record names without a colon.
        for (const std::string& seen : sink.seen) handed.push_back(seen.substr(0, seen.find(':')));
        EXPECT_EQ(reported, handed);
        std::vector<std::string> problems;
        // Records without a problem add an empty string, so the comparison also checks how many
        // records were reported.
        for (const auto& record : report.records) problems.push_back(record.problem);
        EXPECT_EQ(problems, c.problems);
    }
}

const std::string kNoOrigin = "no sequence found (no ORIGIN line)";
const std::string kEmpty = "the sequence section is empty";

// Some rules the cases pin down: a record without a LOCUS line takes the file's name without its
// directory; in "1 aaa 7cc gg" the token "7cc" starts with a digit and is dropped whole, leaving
// "aaagg"; and records with a problem still use up an index, so C is number 3 after A and B fail.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadRecordsFormats,
    testing::Values(
        ReadCase{"genbank_two_records",
                 "LOCUS       ONE   12 bp\nDEFINITION  x.\nORIGIN\n        1 acgtNNacgt "
                 "Ac\n//\nLOCUS       TWO   3 bp\nORIGIN      \n        1 ggg\n//\n",
                 records::Format::kGenBank,
                 {"ONE#1:acgtNNacgtAc", "TWO#2:ggg"},
                 {"", ""}},
        ReadCase{"genbank_without_locus_is_named_after_the_file",
                 "ORIGIN\n1 aaa 7cc gg\n",
                 records::Format::kGenBank,
                 {"file.seq#1:aaagg"},
                 {""}},
        ReadCase{"genbank_locus_line_after_the_sequence_names_the_record",
                 "ORIGIN\n        1 acgt\n//\nLOCUS cd\n//\n",
                 records::Format::kGenBank,
                 {"cd#1:acgt"},
                 {""}},
        ReadCase{"genbank_sequence_before_the_first_of_two_locus_lines",
                 "DEFINITION x\nORIGIN\n 1 ac\n//\nLOCUS a\nLOCUS b\nORIGIN\n 1 g\n",
                 records::Format::kGenBank,
                 {"a#1:ac", "b#2:g"},
                 {"", ""}},
        ReadCase{"genbank_missing_and_empty_sections",
                 "LOCUS A\nORIGIN\n//\nLOCUS B\nDEFINITION none\n//\nLOCUS C\nORIGIN\n 1 t\n",
                 records::Format::kGenBank,
                 {"C#3:t"},
                 {kEmpty, kNoOrigin, ""}},
        ReadCase{"genbank_text_after_the_slashes_is_no_sequence",
                 "LOCUS A\nORIGIN\n 1 ac\n//\nacgt\n",
                 records::Format::kGenBank,
                 {"A#1:ac"},
                 {""}},
        ReadCase{"fasta_soft_masked_gaps_and_crlf",
                 ">seq1 a description\r\nACGTacgtNNNN\r\nac-gt*.\r\n\r\n>seq2\nRYK\n>empty\n",
                 records::Format::kFasta,
                 {"seq1#1:ACGTacgtNNNNacgt", "seq2#2:RYK"},
                 {"", "", kEmpty}},
        ReadCase{"embl_numbers_end_the_lines",
                 "ID   X56734; SV 1; linear\nXX\nSQ   Sequence 14 BP;\n     acgtacgtac gtac    "
                 "      14\n//\n\nID   Y1; SV 1\nSQ   Sequence 2 BP;\n     gg  2\n//\n",
                 records::Format::kEmbl,
                 {"X56734#1:acgtacgtacgtac", "Y1#2:gg"},
                 {"", ""}},
        ReadCase{"embl_after_blank_lines",
                 "\n\nID   E; SV 1\nSQ   Sequence\n     ac  2\n//\n",
                 records::Format::kEmbl,
                 {"E#1:ac"},
                 {""}},
        ReadCase{"embl_without_sq",
                 "ID   Z; SV 1\nXX\n//\n",
                 records::Format::kEmbl,
                 {},
                 {"no sequence found (no SQ line)"}},
        ReadCase{"bare_sequence",
                 "acgt ACGT\nnnnn\n",
                 records::Format::kBare,
                 {"file.seq#1:acgtACGTnnnn"},
                 {""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadRecords, SkippedCharactersAreCountedByKind) {
    const auto source = input::MemorySource("x.fa", ">a\nacgtNNNNnRY\n12-*\n>b\nacgt\n");
    RecordingSink sink;
    const records::ReadReport report = records::ReadRecords(*source, sink);
    ASSERT_EQ(report.records.size(), 2u);
    // In order: five n of either case (NNNNn), two other letters (RY) and four characters that are
    // no letters (12-*).
    EXPECT_EQ(report.records[0].skipped, (records::SkipCounts{5, 2, 4}));
    // The 4 bases, 5 n and 2 other letters are handed over; the four non-letters are not.
    EXPECT_EQ(report.records[0].characters, 11);
    EXPECT_EQ(report.records[0].bases, 4);
    EXPECT_EQ(report.records[1].skipped.Total(), 0);
}

// The last content opens like a bare sequence, but the number in its second line gets the whole
// input refused.
TEST(ReadRecords, InputThatIsNoSequenceFileIsRefused) {
    for (const char* content :
         {" \n\n", "Hello, world.\n", "\x89PNG\r\n\x1a\n", "acgt\nacgt 12\n"}) {
        const auto source = input::MemorySource("x", content);
        RecordingSink sink;
        EXPECT_EQ(records::ReadRecords(*source, sink).error, records::kNotSequenceFile) << content;
    }
    // No byte at all says so.
    const auto empty = input::MemorySource("x", "");
    RecordingSink sink;
    // Differs from the input of blanks and line feeds above, which holds bytes and so gets
    // kNotSequenceFile.
    EXPECT_EQ(records::ReadRecords(*empty, sink).error, records::kEmptyFile);
}

// A source that says it is shorter than it is (it grew after it was opened) is still read
// to its end, in order or on threads: the reader's buffer grows past the size it was told.
TEST(ReadRecords, ReadsPastTheSizeASourceSaid) {
    std::string fasta;
    for (int r = 0; r < 3; ++r) {
        fasta += ">r" + std::to_string(r) + "\n";
        // Lines hold 73 to 80 letters, and r shifts the pattern so that the records differ. Each
        // record comes to about 930,000 bytes, the whole text to about 2.8 million.
        for (int line = 0; line < 12000; ++line)
            fasta += std::string("ACGTTGCA").substr(static_cast<std::size_t>((line + r) % 8)) +
                     std::string(72, "acgt"[line % 4]) + "\n";
    }
    RecordingSink expected;
    records::ReadRecords(*input::MemorySource("understated", fasta), expected);
    // Without this, two readings that both gave nothing would compare as equal.
    ASSERT_EQ(expected.seen.size(), 3u);
    for (const bool seekable : {false, true}) {
        input_test::UnderstatedSource understated(fasta, 10, seekable);
        RecordingSink seen;
        EXPECT_EQ(records::ReadRecords(understated, seen).error, "") << seekable;
        EXPECT_EQ(seen.seen, expected.seen) << seekable;
    }
}

}  // namespace
