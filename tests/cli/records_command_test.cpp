// The table and walk commands on real sequence file formats (tests/data/records, made by its
// make_corpus.py): every format, compressed or not, gives row for row the results of the
// same record written alone as a plain lower-case GenBank file; records are chosen by name
// or number; every failure has its message and exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli_test_support.h"

namespace {

using cli_test::Outcome;

std::string Data(const std::string& name) {
    return std::string(QUORVEL_SOURCE_DIR) + "/tests/data/records/" + name;
}

// The three records of the corpus, each alone as a GenBank file.
const std::vector<std::string> kAlone = {"alpha.dna", "beta.dna", "gamma.dna"};

// What a command prints for a list of argument sets, one after the other.
struct Computation {
    const char* name;
    cli_test::Subcommand command;
    std::vector<std::string> options;
};

const Computation kComputations[] = {
    {"table_3", RunTable, {"--length", "3"}},
    {"table_6", RunTable, {"--length", "6"}},
    {"walk_and_zooms",
     RunWalk,
     {"--up", "ag", "--zoom", "1:59", "--zoom", "60:61", "--zoom", "100:1400", "--zoom", "7:3"}},
};

// On every core, or with `one_thread` on one, where a GenBank file is indexed as it is read.
Outcome RunOn(const Computation& computation, std::vector<std::string> args,
              bool one_thread = false) {
    args.insert(args.end(), computation.options.begin(), computation.options.end());
    args.insert(args.end(), {"--format", "tsv", "--quiet"});
    if (one_thread) args.insert(args.end(), {"--threads", "1"});
    return cli_test::Run(computation.command, args);
}

// The rows of a TSV output without their first column, the record's name.
// Every line of a TSV table from its column `first` on (0: the whole line).
std::string FromColumn(const std::string& tsv, int first) {
    std::string rows;
    for (size_t at = 0; at < tsv.size();) {
        const size_t end = tsv.find('\n', at);
        size_t from = at;
        for (int c = 0; c < first; ++c) from = tsv.find('\t', from) + 1;
        rows += tsv.substr(from, end + 1 - from);
        at = end + 1;
    }
    return rows;
}

// The rows of a TSV table without its one header line and without the file and record
// columns that say where each row comes from.
std::string WithoutRecordColumn(const std::string& tsv) {
    const std::string rows = FromColumn(tsv, 2);
    return rows.substr(rows.find('\n') + 1);
}

struct FormatCase {
    const char* file;
    int records;  // The first this many of kAlone.
    friend void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.file; }
};

class EveryFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(EveryFormat, ReadsEachRecordAsItsOwnGenBankFile) {
    const FormatCase& c = GetParam();
    for (const Computation& computation : kComputations) {
        SCOPED_TRACE(computation.name);
        std::string alone;  // The records' own files, one after the other.
        for (int i = 0; i < c.records; ++i) {
            const Outcome own = RunOn(computation, {Data(kAlone[i])});
            ASSERT_EQ(own.code, 0) << own.err;
            alone += WithoutRecordColumn(own.out);
            EXPECT_EQ(RunOn(computation, {Data(kAlone[i])}, true).out, own.out) << i + 1;
            // Chosen by number, one record alone.
            const Outcome chosen =
                RunOn(computation, {Data(c.file), "--record", std::to_string(i + 1)});
            ASSERT_EQ(chosen.code, 0) << chosen.err;
            EXPECT_EQ(WithoutRecordColumn(chosen.out), WithoutRecordColumn(own.out)) << i + 1;
        }
        for (const bool one_thread : {false, true}) {
            const Outcome all = RunOn(computation, {Data(c.file)}, one_thread);
            ASSERT_EQ(all.code, 0) << all.err;
            EXPECT_EQ(WithoutRecordColumn(all.out), alone) << "one thread: " << one_thread;
            EXPECT_TRUE(all.err.empty()) << all.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, EveryFormat,
    testing::Values(FormatCase{"three.gb", 3}, FormatCase{"three.fa", 3},
                    FormatCase{"three_crlf.fa", 3}, FormatCase{"three.embl", 3},
                    FormatCase{"alpha.seq", 1}, FormatCase{"three.fa.gz", 3},
                    FormatCase{"three_members.fa.gz", 3}, FormatCase{"three.fa.bz2", 3},
                    FormatCase{"three.fa.xz", 3}, FormatCase{"three.fa.zst", 3},
                    FormatCase{"three.fq", 3}, FormatCase{"three_wrapped.fq", 3},
                    FormatCase{"three.fq.gz", 3}),
    [](const auto& info) {
        std::string name = info.param.file;
        for (char& c : name)
            if (c == '.') c = '_';
        return name;
    });

TEST(RecordOutput, JsonLinesNameEachRecordAndTsvLeadsWithIt) {
    const std::string path = Data("three.embl");
    const Outcome json = cli_test::Run(RunTable, {path, "--format", "json", "--quiet"});
    ASSERT_EQ(json.code, 0) << json.err;
    std::vector<std::string> heads;
    for (size_t at = 0; at < json.out.size(); at = json.out.find('\n', at) + 1)
        heads.push_back(json.out.substr(at, json.out.find(", \"length\"", at) - at));
    const std::string file = "{\"file\": \"" + path + "\", ";
    EXPECT_EQ(heads, (std::vector<std::string>{file + "\"record\": \"ALPHA\", \"index\": 1",
                                               file + "\"record\": \"BETA\", \"index\": 2",
                                               file + "\"record\": \"GAMMA\", \"index\": 3"}));
    const Outcome tsv = cli_test::Run(RunWalk, {path, "--record", "BETA", "--format", "tsv"});
    const std::string head =
        "file\trecord\twalk\tpoint\tposition\tlevel\n" + path + "\tBETA\t1\t0\t1\t0\n";
    EXPECT_EQ(tsv.out.substr(0, head.size()), head);
}

TEST(RecordOutput, TextHeadsEachRecordOnlyWhenThereAreSeveral) {
    const Outcome several = cli_test::Run(RunTable, {Data("three.fa"), "--quiet"});
    size_t headings = 0;
    for (const char* heading :
         {"ALPHA (index 1, 250 bases)\nNO'", "BETA (index 2, 1365 bases)\nNO'",
          "GAMMA (index 3, 90 bases)\nNO'"}) {
        EXPECT_NE(several.out.find(heading), std::string::npos) << heading;
        headings += several.out.find(heading) != std::string::npos;
    }
    EXPECT_EQ(headings, 3u);
    const Outcome one = cli_test::Run(RunTable, {Data("three.fa"), "--record", "GAMMA"});
    EXPECT_EQ(one.out.substr(0, 4), "NO' ");
}

TEST(RecordOutput, SkippedCharactersGiveOneWarningPerRecordUnlessQuiet) {
    const Outcome run = cli_test::Run(RunTable, {Data("three.fa")});
    ASSERT_EQ(run.code, 0);
    // The gap and stop characters of each FASTA record, BETA's long run of N, GAMMA's codes.
    EXPECT_EQ(run.err,
              "warning: ALPHA: 3 characters other than a, c, g, t were skipped (n: 0, other "
              "letters: 0, other characters: 3)\n"
              "warning: BETA: 1,203 characters other than a, c, g, t were skipped (n: 1,200, "
              "other letters: 0, other characters: 3)\n"
              "warning: GAMMA: 12 characters other than a, c, g, t were skipped (n: 2, other "
              "letters: 7, other characters: 3)\n");
    const Outcome genbank = cli_test::Run(RunWalk, {Data("three.gb"), "--record", "1"});
    EXPECT_EQ(genbank.err, "");
    EXPECT_EQ(cli_test::Run(RunWalk, {Data("three.fa"), "--quiet"}).err, "");
}

// A record chosen by number or name is read and counted once, as when it is read with the
// rest: files of one record in every format that is indexed on threads.
TEST(RecordOutput, ChosenRecordIsCountedOnce) {
    const std::vector<std::string> files = {
        Data("beta.dna"), Data("gamma.dna"), Data("three.fa"),
        cli_test::WriteFile("one.embl",
                            "ID   E1; SV 1\nSQ   Sequence\n     acgtnnacgt ryacg   15\n//\n"),
        cli_test::WriteFile("one.seq", "acgtnnACGT\nryacg\n")};
    for (const std::string& file : files) {
        for (const cli_test::Subcommand command : {RunTable, RunWalk}) {
            SCOPED_TRACE(file);
            const Outcome all = cli_test::Run(command, {file, "--format", "tsv"});
            const Outcome chosen =
                cli_test::Run(command, {file, "--record", "1", "--format", "tsv"});
            ASSERT_EQ(chosen.code, 0) << chosen.err;
            // The first record's rows and warning.
            EXPECT_EQ(chosen.err, all.err.substr(0, all.err.find('\n') + 1));
            EXPECT_EQ(all.out.substr(0, chosen.out.size()), chosen.out);
        }
    }
}

struct FailureCase {
    const char* name;
    bool walk;
    std::vector<std::string> files;  // In tests/data/records.
    std::vector<std::string> options;
    int code;
    const char* err;  // Exactly, with FILE standing for the first file's path.
    bool output;      // Some record still has a result.
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class Failures : public testing::TestWithParam<FailureCase> {};

TEST_P(Failures, SayWhyAndGiveNoResultForWhatFailed) {
    const FailureCase& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& file : c.files) args.push_back(Data(file));
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = cli_test::Run(c.walk ? RunWalk : RunTable, args);
    EXPECT_EQ(run.code, c.code);
    std::string expected = c.err;
    const size_t file = expected.find("FILE");
    if (file != std::string::npos) expected.replace(file, 4, Data(c.files[0]));
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(!run.out.empty(), c.output) << run.out;
}

const char* const kNotSequence =
    "quorvel-cli: FILE: not a sequence file (GenBank, EMBL, FASTA, FASTQ or bare sequence "
    "expected)\n";

INSTANTIATE_TEST_SUITE_P(
    Corpus, Failures,
    testing::Values(
        FailureCase{"text_file", false, {"not_sequence.txt"}, {}, 1, kNotSequence, false},
        FailureCase{"empty_file",
                    true,
                    {"empty.fa"},
                    {},
                    1,
                    "quorvel-cli: FILE: the file is empty\n",
                    false},
        FailureCase{"no_origin",
                    false,
                    {"no_origin.gb"},
                    {},
                    1,
                    "quorvel-cli: FILE: no sequence found (no ORIGIN line)\n",
                    false},
        FailureCase{"empty_section_table",
                    false,
                    {"empty_section.gb"},
                    {},
                    1,
                    "quorvel-cli: FILE: the sequence section is empty\n",
                    false},
        FailureCase{"empty_section_walk",
                    true,
                    {"empty_section.gb"},
                    {},
                    1,
                    "quorvel-cli: FILE: the sequence section is empty\n",
                    false},
        FailureCase{"walk_not_numbered_from_1",
                    true,
                    {"from_61.gb"},
                    {},
                    1,
                    "quorvel-cli: FILE: the sequence is not numbered from 1 (the first number "
                    "found is '61')\n",
                    false},
        FailureCase{"table_needs_no_numbers_from_1", false, {"from_61.gb"}, {}, 0, "", true},
        FailureCase{"empty_record_among_others",
                    false,
                    {"empty_record.fa"},
                    {},
                    0,
                    "warning: hollow: the sequence section is empty; the record is left out\n",
                    true},
        FailureCase{"truncated_gzip",
                    false,
                    {"truncated.fa.gz"},
                    {},
                    1,
                    "quorvel-cli: FILE: gzip: unexpected end of file\n",
                    false},
        FailureCase{"corrupt_gzip",
                    true,
                    {"corrupt.fa.gz"},
                    {},
                    1,
                    "quorvel-cli: FILE: gzip: invalid compressed data (format "
                    "violated)\n",
                    false},
        FailureCase{"fastq_quality_short_table",
                    false,
                    {"short_quality.fq"},
                    {},
                    1,
                    "quorvel-cli: FILE: record 2 (line 5): the quality is shorter than the "
                    "sequence (4 of 5 characters)\n",
                    false},
        FailureCase{"fastq_quality_short_walk",
                    true,
                    {"short_quality.fq"},
                    {"--threads", "1"},
                    1,
                    "quorvel-cli: FILE: record 2 (line 5): the quality is shorter than the "
                    "sequence (4 of 5 characters)\n",
                    false},
        FailureCase{"a_failing_file_among_others",
                    false,
                    {"no_origin.gb", "alpha.dna"},
                    {},
                    1,
                    "quorvel-cli: FILE: no sequence found (no ORIGIN line)\n",
                    true},
        FailureCase{"unknown_record",
                    true,
                    {"three.fa"},
                    {"--record", "DELTA"},
                    2,
                    "quorvel-cli walk: no record 'DELTA' in 'FILE'; its records: 'ALPHA', "
                    "'BETA', 'GAMMA'\nTry 'quorvel-cli walk --help'.\n",
                    false},
        FailureCase{"record_number_past_the_last",
                    false,
                    {"alpha.seq"},
                    {"--record", "2"},
                    2,
                    "quorvel-cli table: no record '2' in 'FILE'; its records: 'alpha.seq'\nTry "
                    "'quorvel-cli table --help'.\n",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordPicture, SeveralRecordsDrawTheChosenOneAndSaySo) {
    const std::string picture = (cli_test::TestDir() / "walk.png").string();
    const Outcome run = cli_test::Run(RunWalk, {Data("three.gb"), "--picture", picture, "--quiet"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "quorvel-cli: the picture '" + picture +
                           "' shows record 'ALPHA' (index 1) of '" + Data("three.gb") +
                           "'; --record chooses another\n");
    EXPECT_TRUE(std::filesystem::exists(picture));
    const Outcome one = cli_test::Run(RunWalk, {Data("alpha.dna"), "--picture", picture});
    EXPECT_EQ(one.err, "");
}

// Standard input, compressed or not, through the real program.
TEST(RecordInput, StandardInputIsReadWhateverItHolds) {
    const std::string cli = std::string(QUORVEL_BINARY_DIR) + "/cli/quorvel-cli";
    for (const std::string command : {"table", "walk"}) {
        for (const std::string file : {"three.fa.xz", "three.embl"}) {
            const std::string line =
                "'" + cli + "' " + command + " - --format tsv --quiet < '" + Data(file) + "'";
            FILE* pipe = popen(
                ("cat '" + Data(file) + "' | '" + cli + "' " + command + " - --format tsv --quiet")
                    .c_str(),
                "r");
            ASSERT_NE(pipe, nullptr);
            std::string out;
            char buffer[4096];
            for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                out.append(buffer, got);
            EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0) << line;
            const Outcome direct = cli_test::Run(command == "table" ? RunTable : RunWalk,
                                                 {Data(file), "--format", "tsv", "--quiet"});
            // The same table but for the file column, which names standard input "-".
            EXPECT_EQ(FromColumn(out, 1), FromColumn(direct.out, 1)) << command << " " << file;
            EXPECT_EQ(out.substr(out.find('\n') + 1, 2), "-\t") << command << " " << file;
            EXPECT_GT(out.size(), 100u);
        }
    }
}

}  // namespace
