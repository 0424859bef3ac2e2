// -o FILE on the program itself: every command writes into FILE exactly what it would print,
// compressed by FILE's extension; FILE is replaced only when the command succeeds, never by
// a half-written file, and never when it is one of the command's inputs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "input/open_input.h"

namespace {

using cli_test::Contents;
using cli_test::ShellQuoted;

struct Ran {
    int code;
    std::string out;  // Standard output and error, together.
};

Ran Shell(const std::string& command) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    return {WEXITSTATUS(pclose(pipe)), out};
}

std::string Program() { return ShellQuoted(std::string(QUORVEL_BINARY_DIR) + "/cli/quorvel-cli"); }

std::string Example(const std::string& name) {
    return ShellQuoted(std::string(QUORVEL_SOURCE_DIR) + "/examples/" + name);
}

// The bytes of `path`, decompressed as every input is read.
std::string Decompressed(const std::string& path) {
    input::Opened opened = input::OpenInput(path);
    if (!opened) return "cannot open: " + opened.error;
    std::string bytes;
    char buffer[1 << 16];
    for (std::ptrdiff_t got; (got = opened.source->Read(buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(got));
    return bytes;
}

// Names in the test folder that begin with a dot: what a temporary file beside a target
// would be called.
std::vector<std::string> Hidden() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(cli_test::TestDir()))
        if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().string());
    return names;
}

TEST(OutputOption, EveryCommandWritesWhatItPrintsCompressedByTheName) {
    const std::string counts = (cli_test::TestDir() / "sample.tsv").string();
    ASSERT_EQ(Shell(Program() + " kmers " + Example("sample.dna") + " -k 4 --format tsv > " +
                    ShellQuoted(counts)).code,
              0);
    const std::vector<std::string> commands = {
        "table " + Example("sample.dna") + " --format tsv",
        "walk " + Example("sample.dna"),
        "words " + Example("sample.txt") + " --format json",
        "kmers " + Example("sample.dna") + " -k 3",
        "merge " + ShellQuoted(counts) + " --format tsv",
        "vocab " + Example("sample.txt"),
        "skew " + Example("sample.dna") + " --format tsv",
        "dfa " + Example("sample.dna"),
    };
    int n = 0;
    for (const std::string& command : commands) {
        const Ran printed = Shell(Program() + " " + command);
        ASSERT_EQ(printed.code, 0) << command << ": " << printed.out;
        for (const std::string extension : {"", ".gz", ".zst", ".bz2", ".XZ"}) {
            const std::string file =
                (cli_test::TestDir() / ("out" + std::to_string(n++) + ".txt" + extension)).string();
            // The option may come anywhere after the command, in any spelling.
            const std::string option = n % 2 ? " -o " + ShellQuoted(file)
                                             : " --output=" + ShellQuoted(file);
            const std::size_t name = command.find(' ');
            const Ran written = Shell(Program() + " " + command.substr(0, name) + option +
                                      command.substr(name));
            EXPECT_EQ(written.code, 0) << command << extension << ": " << written.out;
            EXPECT_EQ(written.out, "") << command;
            EXPECT_TRUE(Decompressed(file) == printed.out) << command << extension;
            if (!extension.empty()) EXPECT_NE(Contents(file), printed.out) << extension;
        }
    }
}

TEST(OutputOption, RefusesAnInputAndLeavesTheTargetAsItWasOnFailure) {
    const std::string input = cli_test::WriteFile("input.fa", ">a\nacgtacgt\n");
    const std::string link = (cli_test::TestDir() / "link.fa").string();
    std::filesystem::create_symlink(input, link);
    const struct {
        std::string args;
        std::string message;
    } refusals[] = {
        {"kmers " + ShellQuoted(input) + " -o " + ShellQuoted(link),
         "quorvel-cli kmers: -o '" + link + "' is the input file '" + input + "'"},
        {"kmers " + ShellQuoted(input) + " -o", "quorvel-cli kmers: option '-o' needs a value"},
    };
    for (const auto& c : refusals) {
        const Ran ran = Shell(Program() + " " + c.args);
        EXPECT_EQ(ran.code, 2) << c.args;
        EXPECT_EQ(ran.out.substr(0, ran.out.find('\n')), c.message);
    }
    EXPECT_EQ(Contents(input), ">a\nacgtacgt\n");
    // "-o -" is standard output.
    EXPECT_EQ(Shell(Program() + " kmers " + ShellQuoted(input) + " -k 2 -o -").out,
              Shell(Program() + " kmers " + ShellQuoted(input) + " -k 2").out);
    EXPECT_FALSE(std::filesystem::exists("-"));

    // A command that fails, and one killed while it waits for its input: the old file stays,
    // with its permissions, and nothing else is left beside it.
    const std::string target = cli_test::WriteFile("kept.tsv", "old\n");
    ::chmod(target.c_str(), 0640);
    const Ran failed = Shell(Program() + " kmers " + ShellQuoted(input) + " missing.fa -o " +
                             ShellQuoted(target));
    EXPECT_EQ(failed.code, 1);
    const Ran killed = Shell("sh -c 'sleep 5 | " + Program() + " kmers - -o " + ShellQuoted(target) +
                             " & pid=$!; sleep 0.3; kill -TERM $pid; wait $pid'");
    EXPECT_NE(killed.code, 0);
    EXPECT_EQ(Contents(target), "old\n");
    EXPECT_EQ(Hidden(), std::vector<std::string>());
    const Ran replaced = Shell(Program() + " kmers " + ShellQuoted(input) + " -k 2 --format tsv -o " +
                               ShellQuoted(link + ".tsv"));
    EXPECT_EQ(replaced.code, 0) << replaced.out;
    const Ran over = Shell(Program() + " kmers " + ShellQuoted(input) + " -k 2 -o " + ShellQuoted(target));
    EXPECT_EQ(over.code, 0) << over.out;
    EXPECT_NE(Contents(target), "old\n");
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Hidden(), std::vector<std::string>());
    // A full disk is a failure of the write, named, with exit 1.
    const Ran full = Shell(Program() + " kmers " + ShellQuoted(input) + " -o /dev/full");
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.out, "quorvel-cli: /dev/full: cannot be written: No space left on device\n");
}

}  // namespace
