/*
 * Draws a document's ranked list on a recording surface and checks the calls that come out: grid,
 * axis numbers, axes, titles, circles and word labels. Draw runs the renderer once and returns a
 * Picture, which holds the same drawing as call strings, for exact text and order, and as records,
 * for points, pens and fonts. Most expected coordinates come from two logarithmic scales, which
 * are tested by themselves first. Several tests pick calls by position, so they depend on the
 * drawing order: the grid and its numbers, then the axes, the titles and last the circles with
 * their labels.
 */
#include "text_view/rank_graph_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "drawing/recording_dc.h"
#include "ranked_list_fixture.h"

namespace {

using Calls = std::vector<std::string>;

struct Picture {
    Calls calls;
    std::vector<RecordedCall> records;

    // Keeps drawing order, so the tests can index the result or take its last elements.
    std::vector<RecordedCall> Of(CallKind kind) const {
        std::vector<RecordedCall> matching;
        for (const RecordedCall& call : records)
            if (call.kind == kind) matching.push_back(call);
        return matching;
    }
    bool Has(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // Gives the first match, or calls.size() when there is none, so a caller that compares
    // positions should first know that the call is present.
    std::size_t IndexOf(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    }
};

// Each call uses a new surface, so a Picture never mixes two drawings.
Picture Draw(CTxtDoc& doc) {
    RecordingDC rec;
    DrawRankGraph(rec, doc);
    return {rec.calls(), rec.records()};
}

// Shared by both scales: value is a rank or a count, position the x or y it is drawn at.
struct ScaleCase {
    int value;
    int position;
};

class RankScale : public testing::TestWithParam<ScaleCase> {};
TEST_P(RankScale, TruncatesTheLogarithm) {
    EXPECT_EQ(RankGraphX(GetParam().value), GetParam().position);
}
// The positions fit 60 + 230 * log10(rank) with the product truncated: rank 2 gives 69.2, cut to
// 69, hence 129. Rank 1000 ends the axis at 60 + 690 = 750.
INSTANTIATE_TEST_SUITE_P(Ranks, RankScale,
                         testing::Values(ScaleCase{1, 60}, ScaleCase{2, 129}, ScaleCase{3, 169},
                                         ScaleCase{10, 290}, ScaleCase{299, 629},
                                         ScaleCase{1000, 750}));

class CountScale : public testing::TestWithParam<ScaleCase> {};
TEST_P(CountScale, TruncatesTheLogarithm) {
    EXPECT_EQ(RankGraphY(GetParam().value), GetParam().position);
}
// The positions fit 465 - 110 * log10(count), where the product is truncated before the
// subtraction: 50 gives 186.9, cut to 186, hence 279 and not 278. The scale is not clamped, so
// 32767 lands at -31, above the graph's top at 25.
INSTANTIATE_TEST_SUITE_P(Counts, CountScale,
                         testing::Values(ScaleCase{10, 355}, ScaleCase{50, 279},
                                         ScaleCase{100, 245}, ScaleCase{1000, 135},
                                         ScaleCase{10000, 25}, ScaleCase{32767, -31}));

// The first decade's grid: horizontal lines at 355, 322, ..., 245 and vertical lines at
// 60, 129, ..., 290, in the dotted cyan pen; the decade's own vertical line is drawn once
// more when its number is written.
TEST(RankGraph, FirstDecadeGrid) {
    CTxtDoc doc;
    // The list is still empty, so marking it ready draws the frame of the graph without any
    // points.
    doc.m_ready = 1;
    const Picture picture = Draw(doc);
    const std::vector<RecordedCall> lines = picture.Of(CallKind::kLineTo);
    const std::vector<int> ys = {355, 322, 303, 289, 279, 270, 263, 256, 251, 245};
    const std::vector<int> xs = {60, 129, 169, 198, 220, 238, 254, 267, 279, 290};
    std::vector<DrawPoint> expected;
    // Step i draws the horizontal line for count 10 * (i + 1), then the vertical line for rank i +
    // 1. Each line adds two entries to expected, its start and its end.
    for (std::size_t i = 0; i < 10; ++i) {
        expected.push_back({60, ys[i]});
        expected.push_back({750, ys[i]});
        expected.push_back({xs[i], 355});
        expected.push_back({xs[i], 25});
        if (i == 8) {  // v has become 10: the line at rank 10 is drawn once more.
            expected.push_back({290, 355});
            expected.push_back({290, 25});
        }
    }
    // Stops the test here if lines are lacking, since the loop below indexes the first 21.
    ASSERT_GE(lines.size(), 21u);
    for (std::size_t i = 0; i < 21; ++i) {
        EXPECT_EQ(lines[i].points[0], expected[2 * i]) << i;
        EXPECT_EQ(lines[i].points[1], expected[2 * i + 1]) << i;
        EXPECT_EQ(lines[i].pen.style(), PS_DOT);
        EXPECT_EQ(lines[i].pen.color(), RGB(0, 255, 255));
    }
    // Three decades of 10 steps, 11 lines each counting the repeat, plus the two axes.
    EXPECT_EQ(lines.size(), 3u * 21u + 2u);
}

TEST(RankGraph, AxisNumbersBeforeTheAxes) {
    CTxtDoc doc;
    doc.m_ready = 1;
    const Picture picture = Draw(doc);
    // Count numbers end near x = 55 by the average width 8 of the default font.
    const Calls numbers = {"TextOut(283,355,10)",  "TextOut(31,236,100)",   "TextOut(513,355,100)",
                           "TextOut(23,126,1000)", "TextOut(743,355,1000)", "TextOut(15,16,10000)",
                           "TextOut(60,355,1)",    "TextOut(39,341,10)"};
    for (const std::string& call : numbers) {
        ASSERT_TRUE(picture.Has(call)) << call;
        // The vertical axis is drawn downwards and so ends at (60,355), while the grid line at the
        // same x runs up to (60,25). The first LineTo(60,355) therefore marks the start of the
        // axes.
        EXPECT_LT(picture.IndexOf(call), picture.IndexOf("LineTo(60,355)")) << call;
    }
    // The origin's numbers are written with every decade.
    EXPECT_EQ(std::count(picture.calls.begin(), picture.calls.end(), "TextOut(60,355,1)"), 3);
    // Four numbers per decade, two for its end and two for the origin, plus the two titles.
    EXPECT_EQ(picture.Of(CallKind::kTextOut).size(), 3u * 4u + 2u);

    const std::vector<RecordedCall> lines = picture.Of(CallKind::kLineTo);
    const RecordedCall& vertical_axis = lines[lines.size() - 2];
    const RecordedCall& horizontal_axis = lines.back();
    EXPECT_EQ(vertical_axis.points, (std::vector<DrawPoint>{{60, 25}, {60, 355}}));
    EXPECT_EQ(horizontal_axis.points, (std::vector<DrawPoint>{{60, 355}, {750, 355}}));
    EXPECT_EQ(horizontal_axis.pen.color(), RGB(0, 0, 130));
    EXPECT_EQ(horizontal_axis.pen.style(), PS_SOLID);
}

TEST(RankGraph, TitlesInArial) {
    CTxtDoc doc;
    doc.m_ready = 1;
    const Picture picture = Draw(doc);
    const std::vector<RecordedCall> texts = picture.Of(CallKind::kTextOut);
    ASSERT_EQ(texts.size(), 14u);
    EXPECT_EQ(picture.Of(CallKind::kEllipse).size(), 0u);
    // Texts 0 to 11 are the axis numbers, so the titles are the last two.
    const RecordedCall& rank_title = texts[12];
    EXPECT_EQ(rank_title.text, "RANK     ORDER    OF    WORD");
    EXPECT_EQ(rank_title.points[0], (DrawPoint{260, 368}));
    EXPECT_EQ(rank_title.font.face(), "Arial");
    EXPECT_EQ(rank_title.font.height(), 16);
    EXPECT_EQ(rank_title.font.escapement(), 0);
    const RecordedCall& count_title = texts[13];
    EXPECT_EQ(count_title.text, "NUMBER   OF  OCCURENCES  OF  THE  WORD");
    EXPECT_EQ(count_title.points[0], (DrawPoint{0, 335}));
    EXPECT_EQ(count_title.font.height(), 16);
    // Escapement is in tenths of a degree: 900 turns the title to read upwards along the count
    // axis.
    EXPECT_EQ(count_title.font.escapement(), 900);
    // Drawing leaves the document's extent as constructed; the extent is a function apart.
    EXPECT_EQ(doc.m_sizeDoc, (CSize{800, 3000}));
    EXPECT_EQ(RankGraphExtent(), (CSize{800, 400}));
    // Every pen and font selected is selected back: the surface ends as it began.
    EXPECT_EQ(picture.calls.back(), "SelectPen(PS_SOLID,1,0,0,0)");
    EXPECT_EQ(picture.records.back().font.face(), CDC::DefaultFont().face());
}

TEST(RankGraph, CircleBoxesAndLabels) {
    CTxtDoc doc;
    // The list is deliberately not in descending order: "late" has 500 at rank 5, so its absence
    // shows that drawing stops at the first count below 10 and does not just skip that row.
    SetRankedList(
        doc, {{"the", 1000}, {"of", 50}, {"abcdefghijklmnopqrst", 10}, {"and", 9}, {"late", 500}});
    const Picture picture = Draw(doc);
    const Calls circles_and_words(picture.calls.end() - 9, picture.calls.end());
    // A box reaches 3 to each side of its point, and the label starts 4 to the right and 15 above.
    // Rank 2 with count 50 is at (129,279), which gives the box 126,276 to 132,282 and the label
    // at (133,264).
    const Calls expected = {
        "SelectPen(PS_SOLID,1,255,120,0)",
        "Ellipse(57,132,63,138)",
        "TextOut(64,120,the)",
        "Ellipse(126,276,132,282)",
        "TextOut(133,264,of)",
        "Ellipse(166,352,172,358)",  // Exactly 10 lies on the horizontal axis.
        "TextOut(173,340,abcdefghijklmnopqrst)",
        "SelectFont(Liberation Sans,16,0)",  // Rank 4 has 9: the points end there.
        "SelectPen(PS_SOLID,1,0,0,0)",
    };
    EXPECT_EQ(circles_and_words, expected);
    const std::vector<RecordedCall> words = picture.Of(CallKind::kTextOut);
    EXPECT_EQ(words.back().font.height(), 13);
    EXPECT_EQ(words.back().font.face(), "Arial");
    EXPECT_EQ(picture.Of(CallKind::kEllipse).back().pen.color(), RGB(255, 120, 0));
}

// 400 ranks with counts of at least 10: circles for ranks 1 to 299 only, and words for the
// chosen ranks only.
TEST(RankGraph, At299CirclesAndChosenLabels) {
    CTxtDoc doc;
    SetRankedList(doc, DescendingRows(400, 10));
    const Picture picture = Draw(doc);
    const std::vector<RecordedCall> circles = picture.Of(CallKind::kEllipse);
    ASSERT_EQ(circles.size(), 299u);
    // Rank 299 lies at x = 629, and the box's left edge is 3 less.
    EXPECT_EQ(circles.back().points[0].x, 629 - 3);

    std::set<std::string> labelled;
    // Height 13 tells word labels from the titles and axis numbers, whose fonts are 16 high.
    for (const RecordedCall& text : picture.Of(CallKind::kTextOut))
        if (text.font.height() == 13) labelled.insert(text.text);
    // Names count from 0 and ranks from 1, so these are ranks 1 to 5, 10, 20, 40, 100 and 200.
    const std::set<std::string> expected = {"w0", "w1",  "w2",  "w3",  "w4",
                                            "w9", "w19", "w39", "w99", "w199"};
    EXPECT_EQ(labelled, expected);
}

}  // namespace
