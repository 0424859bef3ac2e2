#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli_test_support.h"

namespace {

namespace fs = std::filesystem;
using cli_test::Contents;
using cli_test::Outcome;
using cli_test::TestDir;

const std::string kExample = "LOCUS x\nORIGIN\n        1 acgtacgtac gtttgcaaag\n//\n";

Outcome Command(bool walk, const std::vector<std::string>& args) {
    return cli_test::Run(walk ? RunWalk : RunTable, args);
}

struct PictureCase {
    bool walk;
    std::string name;       // File name of the picture.
    std::string signature;  // What the file's content must hold near its start.
    friend void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }
};

// Width and height of a PNG picture, from its header chunk.
std::pair<int, int> PngSize(const std::string& png) {
    auto be32 = [&png](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    return {be32(16), be32(20)};
}

class CliPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(CliPicture, WritesThePictureTypeTheExtensionNames) {
    const PictureCase& c = GetParam();
    const fs::path dir = TestDir();
    std::ofstream(dir / "example.dna") << kExample;
    const fs::path picture = dir / c.name;
    fs::remove(picture);

    const Outcome run =
        Command(c.walk, {(dir / "example.dna").string(), "--picture", picture.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(run.out.empty());  // The usual output still goes to stdout.
    const std::string content = Contents(picture);
    EXPECT_NE(content.substr(0, 400).find(c.signature), std::string::npos) << c.name;
    // The picture covers the window's scrollable extent of the table or the graph.
    if (c.signature[0] == '\x89') {
        EXPECT_EQ(PngSize(content), c.walk ? std::make_pair(800, 400) : std::make_pair(500, 3000));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, CliPicture,
                         testing::Values(PictureCase{false, "table.png", "\x89PNG\r\n\x1a\n"},
                                         PictureCase{false, "table.SVG", "<svg"},
                                         PictureCase{false, "table.pdf", "%PDF-"},
                                         PictureCase{true, "walk.png", "\x89PNG\r\n\x1a\n"},
                                         PictureCase{true, "walk.svg", "<svg"},
                                         PictureCase{true, "walk.Pdf", "%PDF-"}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) ch = ch == '.' ? '_' : ch;
                             return name;
                         });

TEST(CliPicture, UnknownTypeIsUsageErrorAndWritesNothing) {
    const fs::path dir = TestDir();
    std::ofstream(dir / "example.dna") << kExample;
    for (const bool walk : {false, true}) {
        for (const std::string name : {"picture.bmp", "picture"}) {
            const Outcome run =
                Command(walk, {(dir / "example.dna").string(), "--picture", (dir / name).string()});
            EXPECT_EQ(run.code, 2) << name;
            EXPECT_TRUE(run.out.empty());
            EXPECT_NE(run.err.find(".png, .svg or .pdf"), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(dir / name));
        }
    }
}

TEST(CliPicture, UnwritablePictureExitsOneWithNoOutput) {
    const fs::path dir = TestDir();
    std::ofstream(dir / "example.dna") << kExample;
    const fs::path picture = dir / "no-such-folder" / "table.png";
    const Outcome run =
        Command(false, {(dir / "example.dna").string(), "--picture", picture.string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find(picture.string()), std::string::npos) << run.err;
}

TEST(CliPicture, UnreadableInputWritesNoPicture) {
    const fs::path dir = TestDir();
    const fs::path picture = dir / "missing.png";
    fs::remove(picture);
    const Outcome run =
        Command(true, {(dir / "missing.dna").string(), "--picture", picture.string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_FALSE(fs::exists(picture));
}

}  // namespace
