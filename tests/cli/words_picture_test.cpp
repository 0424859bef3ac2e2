// quorvel-cli words --picture FILE [--view table|graph]: the text window's pictures in files.
#include <gtest/gtest.h>

#include <QImage>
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

// Twelve words that each occur 10 to 21 times, so the graph has circles.
std::string SmallText() {
    std::string text;
    for (int i = 0; i < 12; ++i)
        for (int n = 0; n < 10 + i; ++n)
            text += std::string(1 + i % 4, static_cast<char>('a' + i)) + " ";
    return text + "\n";
}

Outcome Words(const std::vector<std::string>& args) { return cli_test::Run(RunWords, args); }

int CountColour(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) ++count;
    return count;
}

const QRgb kOrange = qRgb(255, 120, 0);

TEST(CliWordsPicture, TableByDefaultAndGraphOnRequest) {
    const fs::path dir = TestDir();
    const fs::path text = dir / "small.txt";
    std::ofstream(text) << SmallText();

    const fs::path table_png = dir / "table.png";
    const Outcome table = Words({text.string(), "--picture", table_png.string()});
    ASSERT_EQ(table.code, 0) << table.err;
    EXPECT_FALSE(table.out.empty());  // The usual listing still goes to stdout.
    const QImage table_image(QString::fromStdString(table_png.string()));
    EXPECT_EQ(table_image.size(), QSize(500, 3000));
    // The orange title rule spans the table at y = 16 / 2 + 12.
    EXPECT_EQ(table_image.pixel(200, 20) & 0xffffff, kOrange & 0xffffff);

    const fs::path graph_png = dir / "graph.PNG";
    const Outcome graph =
        Words({text.string(), "--view", "graph", "--picture=" + graph_png.string()});
    ASSERT_EQ(graph.code, 0) << graph.err;
    const QImage graph_image(QString::fromStdString(graph_png.string()));
    EXPECT_EQ(graph_image.size(), QSize(800, 400));
    EXPECT_GT(CountColour(graph_image, kOrange), 12 * 10);  // Twelve circles.
}

TEST(CliWordsPicture, SvgAndPdfByTheirExtensions) {
    const fs::path dir = TestDir();
    const fs::path text = dir / "small.txt";
    std::ofstream(text) << SmallText();
    for (const auto& [name, signature] :
         std::vector<std::pair<std::string, std::string>>{{"g.svg", "<svg"}, {"g.pdf", "%PDF"}}) {
        const fs::path picture = dir / name;
        const Outcome run =
            Words({text.string(), "--picture", picture.string(), "--view", "graph"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(Contents(picture).substr(0, 400).find(signature), std::string::npos) << name;
    }
}

TEST(CliWordsPicture, BadRequestsWriteNothing) {
    const fs::path dir = TestDir();
    const fs::path text = dir / "small.txt";
    std::ofstream(text) << SmallText();
    const fs::path picture = dir / "never.png";
    fs::remove(picture);
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const std::vector<Case> cases = {
        {{text.string(), "--picture", (dir / "p.gif").string()}, 2},
        {{text.string(), "--picture", picture.string(), "--view", "pie"}, 2},
        {{text.string(), "--view", "graph"}, 2},
        {{(dir / "missing.txt").string(), "--picture", picture.string()}, 1},
        {{text.string(), "--picture", (dir / "no-such-folder" / "p.png").string()}, 1},
    };
    for (const Case& c : cases) {
        const Outcome run = Words(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.back();
        EXPECT_TRUE(run.out.empty()) << c.args.back();
        EXPECT_FALSE(run.err.empty()) << c.args.back();
    }
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_FALSE(fs::exists(dir / "p.gif"));
}

}  // namespace
