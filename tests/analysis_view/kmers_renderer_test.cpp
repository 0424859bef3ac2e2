#include "analysis_view/kmers_renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "drawing/picture_file.h"
#include "drawing/recording_dc.h"

namespace {

using analysis::HistogramBin;
using analysis::KmerRow;

// The bars: lines drawn with the thick pen, as (left, right, y).
std::vector<std::array<int, 3>> Bars(const RecordingDC& dc) {
    std::vector<std::array<int, 3>> bars;
    for (const RecordedCall& call : dc.records(CallKind::kLineTo))
        if (call.pen.width() > 1)
            bars.push_back({call.points[0].x, call.points[1].x, call.points[0].y});
    return bars;
}

bool HasText(const RecordingDC& dc, const std::string& text) {
    for (const RecordedCall& call : dc.records(CallKind::kTextOut))
        if (call.text == text) return true;
    return false;
}

TEST(KmerBars, OneBarARowInProportionToItsCount) {
    const std::vector<KmerRow> rows = {{0b011011, 40}, {0b000000, 20}, {0b111111, 10}};
    RecordingDC dc;
    DrawKmerBars(dc, "sample.fa: k = 3", 3, rows);
    const auto bars = Bars(dc);
    ASSERT_EQ(bars.size(), 3u);
    const int left = bars[0][0];
    EXPECT_EQ(bars[1][0], left);
    // Lengths 40 : 20 : 10, one under the other.
    EXPECT_NEAR(bars[1][1] - left, (bars[0][1] - left) / 2, 1);
    EXPECT_NEAR(bars[2][1] - left, (bars[0][1] - left) / 4, 1);
    EXPECT_LT(bars[0][2], bars[1][2]);
    EXPECT_LT(bars[1][2], bars[2][2]);
    for (const char* text : {"sample.fa: k = 3", "cgt", "aaa", "ttt", "40", "10", "count", "0"})
        EXPECT_TRUE(HasText(dc, text)) << text;
    const CSize extent = KmerBarsExtent(rows.size());
    for (const auto& bar : bars) {
        EXPECT_LT(bar[1], extent.cx);
        EXPECT_LT(bar[2], extent.cy);
    }
}

TEST(KmerBars, DrawsAtMostTheFirstFiftyRows) {
    std::vector<KmerRow> rows;
    for (std::uint64_t i = 0; i < 80; ++i) rows.push_back({i, 100 - i});
    RecordingDC dc;
    DrawKmerBars(dc, "many", 4, rows);
    EXPECT_EQ(Bars(dc).size(), static_cast<std::size_t>(kMaxBars));
    EXPECT_EQ(KmerBarsExtent(80), KmerBarsExtent(kMaxBars));
    EXPECT_GT(KmerBarsExtent(kMaxBars).cy, KmerBarsExtent(3).cy);
    RecordingDC empty;
    DrawKmerBars(empty, "none", 4, {});  // Axes and title, no bars.
    EXPECT_TRUE(Bars(empty).empty());
    EXPECT_TRUE(HasText(empty, "none"));
}

TEST(KmerHistogram, PointsOnLogLogAxes) {
    const std::vector<HistogramBin> bins = {{1, 1000}, {10, 100}, {100, 10}};
    RecordingDC dc;
    DrawKmerHistogram(dc, "counts", bins);
    const auto points = dc.records(CallKind::kEllipse);
    ASSERT_EQ(points.size(), 3u);
    // A power law is a straight line: equal steps across and down.
    const auto centre = [&](std::size_t i) {
        return DrawPoint{(points[i].points[0].x + points[i].points[1].x) / 2,
                         (points[i].points[0].y + points[i].points[1].y) / 2};
    };
    EXPECT_NEAR(centre(1).x - centre(0).x, centre(2).x - centre(1).x, 1);
    EXPECT_NEAR(centre(1).y - centre(0).y, centre(2).y - centre(1).y, 1);
    EXPECT_GT(centre(1).y, centre(0).y);
    for (const char* text :
         {"1", "10", "100", "1000", "count (times a word was seen)", "distinct words"})
        EXPECT_TRUE(HasText(dc, text)) << text;
}

// The pictures as a person sees them, written where a look at them can be had.
TEST(KmerPictures, WriteAsPng) {
    // A folder of this process's own: other test runs may share the temporary folder.
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) /
                                      ("kmers-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<KmerRow> rows = {{27, 5}, {6, 4}, {1, 2}, {2, 1}};
    std::string error;
    EXPECT_TRUE(WritePictureFile(
        (dir / "bars.png").string(), KmerBarsExtent(rows.size()),
        [&](CDC& dc) { DrawKmerBars(dc, "sample: top words, k = 3", 3, rows); }, &error))
        << error;
    const std::vector<HistogramBin> bins = {{1, 5000}, {2, 900}, {3, 200}, {5, 30}, {40, 1}};
    EXPECT_TRUE(WritePictureFile((dir / "histogram.png").string(), KmerHistogramExtent(),
                                 [&](CDC& dc) { DrawKmerHistogram(dc, "sample: histogram", bins); },
                                 &error))
        << error;
    EXPECT_GT(std::filesystem::file_size(dir / "bars.png"), 1000u);
    EXPECT_GT(std::filesystem::file_size(dir / "histogram.png"), 1000u);
    if (!getenv("QUORVEL_KEEP_PICTURES")) std::filesystem::remove_all(dir);
}

}  // namespace
