// The progress line of long runs: its text, and on a terminal that it is drawn from 2 s on,
// erased at the end and before any message, and never drawn with --quiet or off a terminal.
#include "cli/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <utility>
#include <string>

#include "cli_test_support.h"

namespace {

TEST(ProgressLine, SaysWhatIsReadOfWhatAtWhatRate) {
    const struct {
        input::ReadProgress progress;
        double seconds;
        const char* text;
    } cases[] = {
        {{1'200'000'000, 3'000'000'000}, 8, "reading 1.2 GB of 3.0 GB, 150.0 MB/s, 12 s left"},
        {{300'000'000, 3'000'000'000}, 100, "reading 300.0 MB of 3.0 GB, 3.0 MB/s, 15:00 left"},
        {{50'000, 10'000'000'000}, 2.5, "reading 50 kB of 10.0 GB, 20 kB/s, 138:53:18 left"},
        {{640, -1}, 2, "reading 640 bytes, 320 bytes/s"},
        {{0, -1}, 3, "reading 0 bytes, 0 bytes/s"},
        {{3'000'000'000, 3'000'000'000}, 65, "working, 1:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::ProgressLine::Text(c.progress, c.seconds), c.text) << c.text;
}

// What the program writes to standard error when it is a terminal, and its exit status,
// for `command` run by the shell with Q the program.
std::pair<std::string, int> OnATerminal(const std::string& command) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {"", -1};
    const std::string shell = "Q=" +
                              cli_test::ShellQuoted(std::string(QUORVEL_BINARY_DIR) +
                                                    "/cli/quorvel-cli") +
                              "; " + command + " 2>" + ::ptsname(master) + " >/dev/null";
    // The shell's standard output is the pipe, so pclose returns when the command has ended;
    // what it wrote meanwhile waits in the terminal.
    FILE* pipe = ::popen(shell.c_str(), "r");
    const int status = ::pclose(pipe);
    std::string text;
    for (pollfd ready{master, POLLIN, 0}; ::poll(&ready, 1, 100) > 0;) {
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(master);
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A run of 3 s: the sequence comes through a pipe that waits before its last line.
constexpr const char* kSlowRun =
    "(printf '>a\\nACGTAC\\n'; sleep 3; printf 'ACGT\\n') | \"$Q\" kmers - -k 2";

TEST(ProgressLine, IsDrawnOnATerminalAndErasedAtTheEnd) {
    const auto [text, code] = OnATerminal(kSlowRun);
    if (code == -1) GTEST_SKIP() << "no terminal to be had";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text.rfind("\rreading 10 bytes, ", 0), 0u) << text;
    // The terminal's line driver turns each line feed into CR LF; there is none.
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\x1b[K\r\x1b[K")) << text;
}

TEST(ProgressLine, IsErasedBeforeAMessage) {
    const auto [text, code] =
        OnATerminal("(printf 'Hello, world: not DNA at all!\\n'; sleep 3) | \"$Q\" kmers - -k 2");
    if (code == -1) GTEST_SKIP() << "no terminal to be had";
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(
        text.ends_with("\x1b[K\r\x1b[Kquorvel-cli: -: not a sequence file "
                       "(GenBank, EMBL, FASTA, FASTQ or bare sequence expected)\r\n"))
        << text;
}

TEST(ProgressLine, IsNotDrawnWhenQuietOrOffATerminal) {
    const auto [quiet, code] = OnATerminal(std::string(kSlowRun) + " --quiet");
    if (code == -1) GTEST_SKIP() << "no terminal to be had";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(quiet, "");
    // Standard error on a file.
    const std::string log = (cli_test::TestDir() / "stderr.log").string();
    const std::string command = "Q=" + cli_test::ShellQuoted(std::string(QUORVEL_BINARY_DIR) +
                                                            "/cli/quorvel-cli") +
                                "; " + kSlowRun + " >/dev/null 2>" + log;
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(cli_test::Contents(log), "");
}

}  // namespace
