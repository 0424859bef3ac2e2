#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli_test_support.h"

namespace {

using cli_test::Outcome;
using cli_test::WriteFile;

const std::string kExample = "LOCUS x\nORIGIN\n        1 acgtacgtac gtttgcaaag\n//\n";

TEST(CliTable, JsonListsEveryRow) {
    const std::string path = WriteFile("example.dna", kExample);
    const Outcome run = cli_test::Run(RunTable, {path, "--format", "json"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string head = "{\"file\": " + cli_test::PlainJsonString(path) +
                             ", \"record\": \"x\", \"index\": 1, \"length\": 3, \"rows\": "
                             "[{\"rank\": 1, \"word\": \"caa\", "
                             "\"count\": 1}, {\"rank\": 2, \"word\": \"gta\", \"count\": 1}, ";
    EXPECT_EQ(run.out.substr(0, head.size()), head);
    EXPECT_NE(run.out.find("{\"rank\": 64, \"word\": \"ttt\", \"count\": 0}]}\n"),
              std::string::npos);
    EXPECT_TRUE(run.err.empty());
}

TEST(CliTable, TextAndTsvShowRankWordCount) {
    const std::string path = WriteFile("example.dna", kExample);
    const Outcome tsv = cli_test::Run(RunTable, {"--length=4", path, "--format=tsv"});
    const std::string x = path + "\tx\t";
    const std::string head = "file\trecord\trank\tword\tcount\n" + x + "1\tacgt\t3\n" + x +
                             "2\taaag\t1\n" + x + "3\tttgc\t1\n" + x + "4\taaaa\t0\n";
    EXPECT_EQ(tsv.out.substr(0, head.size()), head);
    EXPECT_EQ(std::count(tsv.out.begin(), tsv.out.end(), '\n'), 201);
    const Outcome text = cli_test::Run(RunTable, {path});
    EXPECT_NE(text.out.find("  1   caa            1\n"), std::string::npos) << text.out;
}

TEST(CliThreads, AnyNumberOfThreadsGivesTheSameTableAndWalk) {
    const std::string path = std::string(QUORVEL_SOURCE_DIR) + "/examples/sample.dna";
    using Command = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);
    const std::pair<Command, std::vector<std::string>> runs[] = {
        {RunTable, {path, "--length", "6"}},
        {RunWalk, {path, "--zoom", "100:900", "--zoom", "900:100", "--format", "tsv"}},
    };
    for (const auto& [command, args] : runs) {
        std::vector<std::string> with_threads = args;
        with_threads.insert(with_threads.end(), {"--threads", "1"});
        const Outcome one = cli_test::Run(command, with_threads);
        ASSERT_EQ(one.code, 0) << one.err;
        for (const char* threads : {"2", "7", "64"}) {
            with_threads.back() = threads;
            EXPECT_EQ(cli_test::Run(command, with_threads).out, one.out) << args[1] << threads;
        }
    }
}

TEST(CliWalk, JsonHoldsEveryWalkInOrder) {
    const std::string path = WriteFile("example.dna", kExample);
    const Outcome run =
        cli_test::Run(RunWalk, {path, "--zoom", "14:20", "--format", "json", "--zoom=5:3"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"file\": " + cli_test::PlainJsonString(path) +
                  ", \"record\": \"x\", \"index\": 1, \"up\": \"ct\", \"walks\": ["
                  "{\"first\": 1, \"last\": 20, \"scale\": 1, \"blocks\": 20, \"base\": 0, "
                  "\"max_step\": 2, \"points\": [0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, 1, "
                  "2, 1, 2, 1, 0, -1], \"whole_first\": 1, \"whole_last\": 20}, "
                  "{\"first\": 14, \"last\": 20, \"scale\": 1, \"blocks\": 7, \"base\": 1, "
                  "\"max_step\": 3, \"points\": [0, 1, 0, 1, 0, -1, -2], \"whole_first\": 1, "
                  "\"whole_last\": 20}, "
                  "{\"first\": 5, \"last\": 4, \"scale\": 1, \"blocks\": 0, \"base\": 0, "
                  "\"max_step\": 0, \"points\": [], \"whole_first\": 1, \"whole_last\": 20}]}\n");
}

TEST(CliWalk, UpNamesTheRisingBases) {
    const std::string path = WriteFile("example.dna", kExample);
    const Outcome none = cli_test::Run(RunWalk, {path, "--up", "", "--format", "tsv"});
    ASSERT_EQ(none.code, 0) << none.err;
    EXPECT_NE(none.out.find("1\t19\t20\t-19\n"), std::string::npos) << none.out;
    const Outcome all = cli_test::Run(RunWalk, {path, "--up=tgca", "--format", "json"});
    EXPECT_NE(all.out.find("\"up\": \"acgt\""), std::string::npos);
    EXPECT_NE(all.out.find("\"max_step\": 20"), std::string::npos);
    const Outcome text = cli_test::Run(RunWalk, {path, "--up", "ag"});
    EXPECT_NE(text.out.find("A:+   G:+   C:-   T:-"), std::string::npos) << text.out;
}

// How every command names a FILE it cannot use: "quorvel-cli: FILE: REASON" on the first line
// of standard error, exit 1 and nothing on standard output, for a missing file, a folder and
// an empty file. A text of no bytes holds no words and is no failure.
TEST(Cli, EveryCommandNamesAFileItCannotReadInOneStyle) {
    const std::string dna = WriteFile("good.dna", kExample);
    const std::string text = WriteFile("good.txt", "a few words\n");
    const std::string missing = (cli_test::TestDir() / "missing.fa").string();
    const std::string folder = cli_test::TestDir().string();
    const std::string empty = WriteFile("empty.fa", "");
    constexpr const char* kEmptySequence = "the file is empty";
    const struct {
        const char* name;
        cli_test::Subcommand command;
        std::vector<std::string> before, after;  // Arguments around the FILE.
        const char* empty_reason;                // Null: an empty FILE is no failure.
    } commands[] = {
        {"table", RunTable, {}, {}, kEmptySequence},
        {"walk", RunWalk, {}, {}, kEmptySequence},
        {"kmers", RunKmers, {}, {}, kEmptySequence},
        {"skew", RunSkew, {}, {}, kEmptySequence},
        {"dfa", RunDfa, {}, {}, kEmptySequence},
        {"signature", RunSignature, {}, {}, kEmptySequence},
        {"distance", RunDistance, {}, {dna}, kEmptySequence},
        {"profile", RunProfile, {}, {}, kEmptySequence},
        {"merge", RunMerge, {}, {}, "it holds no count table"},
        {"words", RunWords, {}, {}, nullptr},
        {"vocab", RunVocab, {}, {}, nullptr},
        {"keyness", RunKeyness, {text, "--reference"}, {}, nullptr},
        {"collocates", RunCollocates, {text}, {"--node", "few"}, nullptr},
        {"concord", RunConcord, {}, {text, "--node", "few"}, nullptr},
    };
    for (const auto& c : commands) {
        const struct {
            const std::string& path;
            const char* reason;
        } inputs[] = {{missing, "No such file or directory"},
                      {folder, "Is a directory"},
                      {empty, c.empty_reason}};
        for (const auto& input : inputs) {
            std::vector<std::string> args = c.before;
            args.push_back(input.path);
            args.insert(args.end(), c.after.begin(), c.after.end());
            const Outcome run = cli_test::Run(c.command, args);
            const std::string what = std::string(c.name) + " " + input.path;
            if (input.reason == nullptr) {
                EXPECT_EQ(run.code, 0) << what << "\n" << run.err;
                EXPECT_EQ(run.err.find("quorvel-cli"), std::string::npos) << what << "\n"
                                                                          << run.err;
                continue;
            }
            EXPECT_EQ(run.code, 1) << what;
            EXPECT_EQ(run.out, "") << what;
            EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
                      "quorvel-cli: " + input.path + ": " + input.reason + "\n")
                << what;
        }
    }
}

struct UsageCase {
    const char* name;
    bool walk;
    std::vector<std::string> args;
    friend void PrintTo(const UsageCase& usage, std::ostream* out) { *out << usage.name; }
};

class CliUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, ExitsTwoWithAMessageAndNoOutput) {
    const UsageCase& usage = GetParam();
    const Outcome run = cli_test::Run(usage.walk ? RunWalk : RunTable, usage.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    testing::Values(UsageCase{"no_file", false, {}},
                    UsageCase{"unknown_option", false, {"a", "--lenght", "4"}},
                    UsageCase{"short_option", false, {"a", "-l", "4"}},
                    UsageCase{"length_2", false, {"a", "--length", "2"}},
                    UsageCase{"length_7", false, {"a", "--length", "7"}},
                    UsageCase{"length_text", false, {"a", "--length", "4x"}},
                    UsageCase{"missing_value", false, {"a", "--length"}},
                    UsageCase{"format", false, {"a", "--format", "xml"}},
                    UsageCase{"threads_zero", false, {"a", "--threads", "0"}},
                    UsageCase{"threads_past_4096", false, {"a", "--threads", "4097"}},
                    UsageCase{"zoom_zero", true, {"a", "--zoom", "0:5"}},
                    UsageCase{"zoom_one_number", true, {"a", "--zoom", "5"}},
                    UsageCase{"zoom_empty_last", true, {"a", "--zoom", "5:"}},
                    UsageCase{"zoom_three_numbers", true, {"a", "--zoom", "1:2:3"}},
                    UsageCase{"zoom_negative", true, {"a", "--zoom", "-3:5"}},
                    UsageCase{"zoom_past_64_bits", true, {"a", "--zoom", "1:9223372036854775808"}},
                    UsageCase{"up_not_a_base", true, {"a", "--up", "acu"}},
                    UsageCase{"walk_length", true, {"a", "--length", "3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliUsage, ReversedZoomAndAnyFileNameAreAccepted) {
    const std::string path = WriteFile("example.txt", kExample);
    EXPECT_EQ(cli_test::Run(RunWalk, {path, "--zoom", "9:2"}).code, 0);
    EXPECT_EQ(cli_test::Run(RunTable, {"--", path}).code, 0);
}

// Zoom positions are 64-bit: a sequence line numbered 3,000,000,001 is zoomed into exactly.
TEST(CliWalk, ZoomsPastTwoToTheThirtyFirst) {
    const std::string path = WriteFile(
        "far.dna", "LOCUS       FAR\nORIGIN\n        1 tttttttttt\n3000000001 cccccaaaaa\n//\n");
    const Outcome run =
        cli_test::Run(RunWalk, {path, "--zoom", "3000000004:3000000010", "--format", "tsv"});
    ASSERT_EQ(run.code, 0) << run.err;
    // The second walk: level 10 after the first line and 13 after the c's before position
    // 4, then two c's up and four a's down, to the end of the group that holds 3000000010.
    std::string second;
    const int levels[] = {13, 14, 15, 14, 13, 12, 11};
    for (int point = 0; point < 7; ++point)
        second += path + "\tFAR\t2\t" + std::to_string(point) + "\t" +
                  std::to_string(3000000004LL + point) + "\t" + std::to_string(levels[point]) +
                  "\n";
    EXPECT_TRUE(run.out.ends_with(second)) << run.out;
}

// The executable itself: version, help, and exit codes of the dispatch.
Outcome RunBinary(const std::string& args) {
    const std::string command =
        cli_test::ShellQuoted(std::string(QUORVEL_BINARY_DIR) + "/cli/quorvel-cli") + " " + args +
        " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    const int status = pclose(pipe);
    return {WEXITSTATUS(status), out, ""};
}

// The version as the top-level CMakeLists.txt declares it: project(Quorvel VERSION x.y.z ...).
std::string DeclaredProjectVersion() {
    std::ifstream lists(std::string(QUORVEL_SOURCE_DIR) + "/CMakeLists.txt");
    const std::string text((std::istreambuf_iterator<char>(lists)), {});
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(R"(project\(Quorvel VERSION ([0-9.]+))")))
        return "not declared";
    return match[1];
}

TEST(CliBinary, DispatchesAndReportsExitCodes) {
    EXPECT_EQ(RunBinary("--version").out, "quorvel-cli " + DeclaredProjectVersion() + "\n");
    const Outcome help = RunBinary("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("quorvel-cli walk FILE"), std::string::npos);
    EXPECT_EQ(RunBinary("").code, 2);
    EXPECT_EQ(RunBinary("frobnicate").code, 2);
    EXPECT_EQ(RunBinary("table --help").code, 0);
    const std::string sample =
        cli_test::ShellQuoted(std::string(QUORVEL_SOURCE_DIR) + "/examples/sample.dna");
    EXPECT_EQ(RunBinary(sample).code, 2);
    EXPECT_EQ(RunBinary("table " + sample).code, 0);
}

// Drawing a picture in a session without a runtime folder (a console, a container) prints
// nothing on standard error: the program gives Qt the folder it would warn about, and removes
// it again at its end.
// The short options shell users expect mean their long ones, alone or with the value
// attached; -V is --version.
TEST(CliBinary, ShortOptionsMeanTheirLongOnes) {
    const std::string sample =
        cli_test::ShellQuoted(std::string(QUORVEL_SOURCE_DIR) + "/examples/sample.dna");
    const std::pair<std::string, std::string> cases[] = {
        {"table " + sample + " -f tsv -t 2", "table " + sample + " --format tsv --threads 2"},
        {"walk " + sample + " -fjson -t1 -q",
         "walk " + sample + " --format=json --threads=1 --quiet"},
        {"skew " + sample + " -q -f tsv", "skew " + sample + " --quiet --format tsv"},
        {"-V", "--version"},
    };
    for (const auto& [short_form, long_form] : cases) {
        const Outcome got = RunBinary(short_form);
        EXPECT_EQ(got.code, 0) << short_form << ": " << got.out;
        EXPECT_EQ(got.out, RunBinary(long_form).out) << short_form;
        EXPECT_GT(got.out.size(), 10u) << short_form;
    }
    // A short option a command does not take is refused like its long one.
    const std::string text =
        cli_test::ShellQuoted(std::string(QUORVEL_SOURCE_DIR) + "/examples/sample.txt");
    EXPECT_EQ(RunBinary("concord " + text + " --node the -t 2").code, 2);
}

TEST(CliBinary, PicturesPrintNoWarningsWithoutARuntimeFolder) {
    const std::string folder = (cli_test::TestDir() / "runtime").string();
    std::filesystem::create_directories(folder);
    const std::string command =
        "env -u XDG_RUNTIME_DIR TMPDIR='" + folder + "' " + std::string(QUORVEL_BINARY_DIR) +
        "/cli/quorvel-cli walk '" + std::string(QUORVEL_SOURCE_DIR) +
        "/examples/sample.dna' --picture '" + folder + "/walk.png' 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) err.append(buffer, got);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(std::filesystem::exists(folder + "/walk.png"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/quorvel-runtime-" + std::to_string(getuid())));
}

// RunBinary runs `quorvel-cli ARGS`; these put a pipe in front of it.
Outcome RunPiped(const std::string& args) {
    const std::string sample = std::string(QUORVEL_SOURCE_DIR) + "/examples/sample.dna";
    const std::string command =
        "cat " + cli_test::ShellQuoted(sample) + " | " +
        cli_test::ShellQuoted(std::string(QUORVEL_BINARY_DIR) + "/cli/quorvel-cli") + " " + args +
        " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    return {WEXITSTATUS(pclose(pipe)), out, ""};
}

TEST(CliBinary, TableAndWalkReadAPipe) {
    const std::string sample = std::string(QUORVEL_SOURCE_DIR) + "/examples/sample.dna";
    for (const std::string command : {"table", "walk"}) {
        const Outcome piped = RunPiped(command + " - --format tsv");
        EXPECT_EQ(piped.code, 0) << piped.out;
        // Standard input is named "-" in the file column; the rows are the file's.
        std::string by_name =
            RunBinary(command + " " + cli_test::ShellQuoted(sample) + " --format tsv").out;
        for (size_t at = 0; (at = by_name.find("\n" + sample + "\t", at)) != std::string::npos;)
            by_name.replace(at + 1, sample.size(), "-");
        EXPECT_EQ(piped.out, by_name);
    }
    // By path a pipe is read as a stream too, and gives the file's rows.
    const Outcome by_path = RunPiped("table /dev/stdin --format tsv");
    EXPECT_EQ(by_path.code, 0) << by_path.out;
    EXPECT_NE(by_path.out.find("/dev/stdin\tQV002026\t1\tttt\t48\n"), std::string::npos)
        << by_path.out;
}

}  // namespace
