#include "analysis/walk/skew.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/analysis/walk/walk_oracles.h"

namespace {

using analysis::SkewAnalysis;
using analysis::SkewOptions;
using analysis::SkewResult;
using analysis::SkewWindow;

// Runs the analysis over records given as strings, each handed over in pieces of `piece`
// characters (0: all at once).
std::vector<SkewResult> Skew(const SkewOptions& options, const std::vector<std::string>& records,
                             std::size_t piece = 0) {
    std::vector<SkewResult> results;
    SkewAnalysis analysis(options, [&](SkewResult&& r) { results.push_back(std::move(r)); });
    for (std::size_t i = 0; i < records.size(); ++i) {
        analysis.BeginRecord({"r" + std::to_string(i + 1), static_cast<int>(i + 1)});
        const std::string& s = records[i];
        const std::size_t step = piece ? piece : std::max<std::size_t>(s.size(), 1);
        for (std::size_t at = 0; at < s.size(); at += step)
            analysis.Characters(s.data() + at, std::min(step, s.size() - at));
        analysis.EndRecord();
    }
    return results;
}

SkewOptions Windows(std::int64_t window, std::int64_t step, bool circular = false) {
    SkewOptions options;
    options.window = window;
    options.step = step;
    options.circular = circular;
    return options;
}

struct Expected {
    std::int64_t start, end, a, c, g, t, other;
    double skew, gc;
};

void ExpectWindows(const std::vector<SkewWindow>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("window " + std::to_string(i + 1));
        EXPECT_EQ(got[i].start, want[i].start);
        EXPECT_EQ(got[i].end, want[i].end);
        EXPECT_EQ(got[i].a, want[i].a);
        EXPECT_EQ(got[i].c, want[i].c);
        EXPECT_EQ(got[i].g, want[i].g);
        EXPECT_EQ(got[i].t, want[i].t);
        EXPECT_EQ(got[i].other, want[i].other);
        ASSERT_TRUE(got[i].skew && got[i].gc);
        EXPECT_DOUBLE_EQ(*got[i].skew, want[i].skew);
        EXPECT_DOUBLE_EQ(*got[i].gc, want[i].gc);
    }
}

// Twenty bases, one of them N, worked by hand:
//   position  1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20
//   base      G G C A T C C N G A  T  T  G  C  G  C  A  G  G  T
//   cum(k)    1 2 1 1 1 0 -1 -1 0 0 0  0  1  0  1  0  0  1  2  2
const std::string kTwenty = "GGCATCCNGATTGCGCAGGT";

TEST(Skew, WindowsOfFiveOverTwentyBases) {
    const SkewResult r = Skew(Windows(5, 5), {kTwenty})[0];
    EXPECT_EQ(r.length, 20);
    ExpectWindows(r.windows, {{1, 5, 1, 1, 2, 1, 0, 1.0 / 3, 3.0 / 5},
                              {6, 10, 1, 2, 1, 0, 1, -1.0 / 3, 3.0 / 4},
                              {11, 15, 0, 1, 2, 2, 0, 1.0 / 3, 3.0 / 5},
                              {16, 20, 1, 1, 2, 1, 0, 1.0 / 3, 3.0 / 5}});
    // The walk before each window's start, then at the end.
    EXPECT_EQ(r.walk, (std::vector<std::int64_t>{0, 1, 0, 1, 2}));
}

TEST(Skew, OverlappingWindowsAreCutAtTheEnd) {
    const SkewResult r = Skew(Windows(5, 3), {kTwenty})[0];
    ASSERT_EQ(r.windows.size(), 7u);  // Starts 1, 4, ..., 19.
    ExpectWindows({r.windows[5], r.windows[6]}, {{16, 20, 1, 1, 2, 1, 0, 1.0 / 3, 3.0 / 5},
                                                 {19, 20, 0, 0, 1, 1, 0, 1.0, 1.0 / 2}});
}

TEST(Skew, CircularWindowsWrapToTheStart) {
    const SkewResult r = Skew(Windows(5, 3, true), {kTwenty})[0];
    ASSERT_EQ(r.windows.size(), 7u);
    // 16..20 fits; 19, 20, 1, 2, 3 = G T G G C wraps and ends at 3.
    ExpectWindows({r.windows[5], r.windows[6]}, {{16, 20, 1, 1, 2, 1, 0, 1.0 / 3, 3.0 / 5},
                                                 {19, 3, 0, 1, 3, 1, 0, 0.5, 4.0 / 5}});
}

TEST(Skew, CumulativeExtremesTakeTheirFirstPosition) {
    // cum reaches -1 at 7 and 8, and 2 at 2, 19 and 20.
    const auto& cum = Skew(Windows(5, 5), {kTwenty})[0].cumulative;
    EXPECT_EQ(cum.min, -1);
    EXPECT_EQ(cum.min_position, 7);
    EXPECT_EQ(cum.max, 2);
    EXPECT_EQ(cum.max_position, 2);
    EXPECT_EQ(cum.end, 2);
}

TEST(Skew, NeutralAndEmptyRecords) {
    const std::vector<SkewResult> results = Skew(Windows(4, 4), {"", "nnat", "c"});
    ASSERT_EQ(results.size(), 3u);
    // An empty record has no window and no extremes.
    EXPECT_TRUE(results[0].windows.empty());
    EXPECT_FALSE(results[0].cumulative.min || results[0].cumulative.max);
    EXPECT_EQ(results[0].cumulative.end, 0);
    // Neither up nor down: no skew; bases but no g or c: gc 0; flat walk from position 1.
    ASSERT_EQ(results[1].windows.size(), 1u);
    EXPECT_FALSE(results[1].windows[0].skew);
    EXPECT_EQ(results[1].windows[0].gc, 0.0);
    EXPECT_EQ(results[1].windows[0].other, 2);
    EXPECT_EQ(results[1].cumulative.min_position, 1);
    EXPECT_EQ(results[1].cumulative.max_position, 1);
    // One down base: both extremes are cum(1) = -1; the window is cut to the record.
    EXPECT_EQ(results[2].cumulative.min, -1);
    EXPECT_EQ(results[2].cumulative.max, -1);
    EXPECT_EQ(results[2].windows[0].end, 1);
    EXPECT_EQ(results[2].windows[0].skew, -1.0);
}

TEST(Skew, OptionErrors) {
    const struct {
        std::string up, down;
        std::int64_t window, step;
        std::string error;
    } cases[] = {
        {"g", "c", 10, 10, ""},
        {"ct", "ag", 1, 1, ""},
        {"gx", "c", 10, 10, "--up takes bases among a, c, g, t, not 'gx'"},
        {"g", "C", 10, 10, "--down takes bases among a, c, g, t, not 'C'"},
        {"gc", "c", 10, 10, "--up and --down both name 'c'"},
        {"g", "c", 0, 10, "--window must be at least 1"},
        {"g", "c", 10, 0, "--step must be at least 1"},
    };
    for (const auto& c : cases) {
        SkewOptions options;
        options.up = c.up, options.down = c.down, options.window = c.window, options.step = c.step;
        EXPECT_EQ(analysis::SkewOptionsError(options), c.error) << c.up << " " << c.down;
    }
}

// Summed on one thread or several, in pieces of any size, handed over in any pieces.
TEST(Skew, AgreesWithAPlainCountOnRandomRecords) {
    std::mt19937 random(13);
    const std::string letters = "acgtACGTnN-";
    const auto random_record = [&] {
        std::string s(random() % 90, ' ');
        for (char& c : s) c = letters[random() % letters.size()];
        return s;
    };
    for (int trial = 0; trial < 300; ++trial) {
        // Two records in one run, so that nothing of the first leaks into the second.
        const std::vector<std::string> records = {random_record(), random_record()};
        SkewOptions o;
        o.up = trial % 2 ? "g" : "ct";
        o.down = trial % 2 ? "c" : "ag";
        o.window = 1 + random() % 30;
        o.step = 1 + random() % 30;
        o.circular = random() % 2;
        o.threads = trial % 3 == 0 ? 1 : 4;
        o.piece_chars = 1 + random() % 40;
        const std::size_t piece = random() % 7;
        const std::vector<SkewResult> results = Skew(o, records, piece);
        ASSERT_EQ(results.size(), 2u);
        for (int r = 0; r < 2; ++r) {
            SCOPED_TRACE(records[r] + " window " + std::to_string(o.window) + " step " +
                         std::to_string(o.step) + (o.circular ? " circular" : "") + " piece " +
                         std::to_string(piece) + ", " + std::to_string(o.threads) +
                         " threads summing " + std::to_string(o.piece_chars));
            const SkewResult& got = results[r];
            const SkewResult want = walk_oracles::Skew(o, records[r]);
            EXPECT_EQ(got.length, want.length);
            ASSERT_EQ(got.windows.size(), want.windows.size());
            for (std::size_t i = 0; i < want.windows.size(); ++i) {
                const SkewWindow &g = got.windows[i], &w = want.windows[i];
                EXPECT_EQ(std::vector<std::int64_t>({g.start, g.end, g.a, g.c, g.g, g.t, g.other}),
                          std::vector<std::int64_t>({w.start, w.end, w.a, w.c, w.g, w.t, w.other}))
                    << "window " << i;
                EXPECT_EQ(g.skew, w.skew);
                EXPECT_EQ(g.gc, w.gc);
            }
            EXPECT_EQ(got.cumulative.min, want.cumulative.min);
            EXPECT_EQ(got.cumulative.min_position, want.cumulative.min_position);
            EXPECT_EQ(got.cumulative.max, want.cumulative.max);
            EXPECT_EQ(got.cumulative.max_position, want.cumulative.max_position);
            EXPECT_EQ(got.cumulative.end, want.cumulative.end);
            EXPECT_EQ(got.walk, want.walk);
        }
    }
}

}  // namespace
