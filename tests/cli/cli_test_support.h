// What the command-line tests share: a folder of the test process's own for the files they
// write (the tests run as parallel processes, so a shared folder would let one test's file
// replace another's), removed when the process ends; a way to run one subcommand in-process
// with its output caught; and the quoting of names for the shell and for JSON written here,
// apart from the code under test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace cli_test {

// A fresh folder, made on first use and removed with everything in it when the process ends.
inline std::filesystem::path TestDir() {
    static const TempFolder folder("quorvel-cli-test");
    return folder.path();
}

// `text` as one word of the shell, whatever it holds.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A JSON string of `text`, which must be plain printable ASCII without quotes or backslashes
// (as the tests' own folder names are), so that it needs no escapes.
inline std::string PlainJsonString(const std::string& text) {
    for (const char c : text) {
        EXPECT_TRUE(c >= 0x20 && c < 0x7F && c != '"' && c != '\\') << "not plain: " << text;
    }
    return "\"" + text + "\"";
}

// Writes `content` into the file `name` of TestDir() and returns its path.
inline std::string WriteFile(const std::string& name, const std::string& content) {
    const std::filesystem::path path = TestDir() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

inline std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Outcome {
    int code;
    std::string out, err;
};

using Subcommand = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);

inline Outcome Run(Subcommand command, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = command(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace cli_test
