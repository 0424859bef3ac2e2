// What the command-line tests share: a folder of the test process's own for the files they
// write (the tests run as parallel processes, so a shared folder would let one test's file
// replace another's), and a way to run one subcommand in-process with its output caught.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace cli_test {

inline std::filesystem::path TestDir() {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) /
                                      ("quorvel-cli-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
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
