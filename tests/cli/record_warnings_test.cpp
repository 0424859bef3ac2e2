// The warning lines of the sequence commands: a record without a sequence among records with
// one is left out with the same line in every command, a file of which no record has one
// still fails, and a file of many such records gives ten lines and a sum; a file that looks
// like protein says so once. And --rna, which reads RNA as the DNA it stands for.
#include "records/record_warnings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "tests/cli/cli_test_support.h"

namespace {

using cli_test::Outcome;
using cli_test::WriteFile;

// 64 bases that no command finds too short.
const std::string kBases = "ACGTTGCAAGCTTCGAGGATCCATGCATGCAAATTTGGGCCCACGTACGTTTAACCGGTTAAGC";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct CommandCase {
    const char* name;
    cli_test::Subcommand run;
    std::vector<std::string> options;
    int inputs;  // How many times the file is given.
};

class EveryCommand : public testing::TestWithParam<CommandCase> {
  protected:
    Outcome RunOn(const std::string& path, bool quiet = false) const {
        const CommandCase& c = GetParam();
        std::vector<std::string> args = c.options;
        if (quiet) args.push_back("--quiet");
        for (int i = 0; i < c.inputs; ++i) args.push_back(path);
        return cli_test::Run(c.run, args);
    }
};

TEST_P(EveryCommand, LeavesOutAnEmptyRecordAmongOthersWithAWarning) {
    const std::string path = WriteFile(std::string(GetParam().name) + "_among.fa",
                                       ">first\n" + kBases + "\n>hollow\n>last\n" + kBases + "\n");
    const Outcome run = RunOn(path);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(run.out.empty());
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), static_cast<size_t>(GetParam().inputs)) << run.err;
    for (const std::string& line : lines)
        EXPECT_EQ(line, "warning: hollow: the sequence section is empty; the record is left out");
}

TEST_P(EveryCommand, QuietLeavesTheWarningOut) {
    const std::string path =
        WriteFile(std::string(GetParam().name) + "_quiet.fa", ">first\n" + kBases + "\n>hollow\n");
    const Outcome run = RunOn(path, true);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
}

TEST_P(EveryCommand, FailsOnAFileOfWhichNoRecordHasASequence) {
    const std::string path = WriteFile(std::string(GetParam().name) + "_hollow.fa", ">one\n>two\n");
    const Outcome run = RunOn(path);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("the sequence section is empty"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
}

// Three protein records of 64 residues, and a DNA record with 3 X in 67 letters.
const std::string kProtein = "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRVGDGTQDNLSGAEKAVQVKVKALPDAQ";

TEST_P(EveryCommand, SaysOncePerFileThatAFileLooksLikeProtein) {
    const std::string protein =
        WriteFile(std::string(GetParam().name) + "_protein.fa",
                  ">p1\n" + kProtein + "\n>p2\n" + kProtein + "\n>p3\n" + kProtein + "\n");
    const Outcome run = RunOn(protein, true);
    const Outcome told = RunOn(protein);
    EXPECT_EQ(told.code, run.code) << told.err;
    int said = 0;
    for (const std::string& line : Lines(told.err))
        said += line == "warning: p1: looks like protein, not nucleotides";
    EXPECT_EQ(said, GetParam().inputs) << told.err;
    EXPECT_EQ(told.err.find("p2: looks like protein"), std::string::npos) << told.err;

    const std::string few_x =
        WriteFile(std::string(GetParam().name) + "_few_x.fa",
                  ">dna\n" + kBases.substr(0, 30) + "XXX" + kBases.substr(30) + "\n");
    const Outcome dna = RunOn(few_x);
    EXPECT_EQ(dna.code, 0) << dna.err;
    EXPECT_EQ(dna.err.find("protein"), std::string::npos) << dna.err;
}

TEST_P(EveryCommand, ReadsRnaAsItsDnaTwinWithRna) {
    // U and u where the DNA has T and t, in two records (whose names hold no t); the twins'
    // names differ only in their folder.
    std::string rna = ">one\n" + kBases + "\n>second\nacgtttgcaacgtagctagctttagc" + kBases + "\n";
    std::string dna = rna;
    for (char& c : rna) c = c == 'T' ? 'U' : c == 't' ? 'u' : c;
    std::filesystem::create_directories(cli_test::TestDir() / "rna");
    std::filesystem::create_directories(cli_test::TestDir() / "dna");
    const std::string name = std::string(GetParam().name) + ".fa";
    const std::string rna_path = WriteFile("rna/" + name, rna);
    const std::string dna_path = WriteFile("dna/" + name, dna);
    const CommandCase& c = GetParam();
    std::vector<std::string> args = c.options;
    args.push_back("--rna");
    for (int i = 0; i < c.inputs; ++i) args.push_back(rna_path);
    const Outcome read = cli_test::Run(c.run, args);
    const Outcome twin = RunOn(dna_path);
    ASSERT_EQ(twin.code, 0) << twin.err;
    EXPECT_EQ(read.code, 0) << read.err;
    std::string out = read.out;
    for (std::size_t at; (at = out.find(rna_path)) != std::string::npos;)
        out.replace(at, rna_path.size(), dna_path);
    EXPECT_EQ(out, twin.out);
    EXPECT_EQ(read.err, twin.err);
    // Without --rna a U is no base (a distance of a file to itself is 0 either way).
    if (c.inputs == 1) EXPECT_NE(RunOn(rna_path).out, read.out);
}

INSTANTIATE_TEST_SUITE_P(
    Sequence, EveryCommand,
    testing::Values(CommandCase{"table", RunTable, {}, 1}, CommandCase{"walk", RunWalk, {}, 1},
                    CommandCase{"kmers", RunKmers, {"-k", "3"}, 1},
                    CommandCase{"skew", RunSkew, {}, 1}, CommandCase{"dfa", RunDfa, {}, 1},
                    CommandCase{"signature", RunSignature, {}, 1},
                    CommandCase{"distance", RunDistance, {}, 2}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST(RecordWarnings, ProteinIsMoreThanATenthOfTheLettersOutsideTheNucleotideAlphabet) {
    // 100 letters: 80 bases, 5 n, 15 other letters of which 10 or 11 tell protein.
    records::SkipCounts skipped{5, 15, 0, 10, 0};
    EXPECT_FALSE(records::LooksLikeProtein(80, skipped));
    skipped.non_nucleotide = 11;
    EXPECT_TRUE(records::LooksLikeProtein(80, skipped));
    // The u that --rna reads as t are bases then, and no longer skipped.
    const records::SkipCounts as_dna = records::SkippedAsDna({0, 7, 1, 2, 5});
    EXPECT_EQ(as_dna, (records::SkipCounts{0, 2, 1, 2, 0}));
}

TEST(RecordWarnings, SaysTenLinesAFileThenSumsUpTheRest) {
    // 25 records of one skipped character each, then 15 without a sequence, in each of two
    // files: each file gets its own ten lines and sums.
    std::string content;
    for (int i = 0; i < 25; ++i) content += ">r" + std::to_string(i) + "\nACGTNACGT\n";
    for (int i = 0; i < 15; ++i) content += ">e" + std::to_string(i) + "\n";
    const std::string path = WriteFile("many_warnings.fa", content);
    const Outcome run = cli_test::Run(RunTable, {path, path});
    EXPECT_EQ(run.code, 0) << run.err;
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back("warning: r" + std::to_string(i) +
                           ": 1 character other than a, c, g, t was skipped (n: 1, other "
                           "letters: 0, other characters: 0)");
    expected.push_back("warning: and 15 more records with skipped characters: 15 in all");
    expected.push_back("warning: and 15 more records without a sequence, left out");
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 2 * expected.size()) << run.err;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i % expected.size()]);
}

TEST(RecordWarnings, NamesTheFirstTenRecordsLeftOutThenCountsTheRest) {
    // Records without a sequence before the first that has one are said once it has come.
    std::string content;
    for (int i = 0; i < 12; ++i) content += ">e" + std::to_string(i) + "\n";
    content += ">full\n" + kBases + "\n>also\n";
    const Outcome run =
        cli_test::Run(RunKmers, {"-k", "2", WriteFile("late_sequence.fa", content)});
    EXPECT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 11u) << run.err;
    EXPECT_EQ(lines[0], "warning: e0: the sequence section is empty; the record is left out");
    EXPECT_EQ(lines[9], "warning: e9: the sequence section is empty; the record is left out");
    EXPECT_EQ(lines[10], "warning: and 3 more records without a sequence, left out");
}

TEST(RecordWarnings, SaysSeveralCharactersInThePlural) {
    const Outcome run =
        cli_test::Run(RunWalk, {WriteFile("plural.fa", ">two\nACGTNNACGT\n>ok\nACGT\n")});
    EXPECT_EQ(run.err,
              "warning: two: 2 characters other than a, c, g, t were skipped (n: 2, other "
              "letters: 0, other characters: 0)\n");
}

}  // namespace
