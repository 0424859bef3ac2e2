#include "analysis_view/dfa_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/recording_dc.h"

namespace {

using analysis::DfaResult;

std::vector<std::string> Texts(const RecordingDC& dc) {
    std::vector<std::string> texts;
    for (const RecordedCall& call : dc.records(CallKind::kTextOut)) texts.push_back(call.text);
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// F = n^0.5 / 10 from 10 to 10000: a line of slope 0.5 from 10^-0.5 to 10.
DfaResult Straight() {
    DfaResult r;
    r.record = {"chr", 1};
    r.bases = 40000;
    for (const std::int64_t n : {10, 100, 1000, 10000})
        r.sizes.push_back({n, 40000 / n, std::sqrt(static_cast<double>(n)) / 10});
    r.fit = analysis::FitDfaLine(r.sizes, std::nullopt);
    return r;
}

TEST(DfaRenderer, PointsFittedLineAndLegend) {
    RecordingDC dc;
    DrawDfa(dc, Straight(), analysis::DfaOptions{});
    const std::vector<std::string> texts = Texts(dc);
    EXPECT_TRUE(Has(texts, "alpha = 0.500 +- 0.000, r2 = 1.0000"));
    for (const char* label : {"10", "100", "1000", "10000", "0.1", "1", "box size n"})
        EXPECT_TRUE(Has(texts, label)) << label;
    // Four points and the legend's sample circle.
    const std::vector<RecordedCall> circles = dc.records(CallKind::kEllipse);
    ASSERT_EQ(circles.size(), 5u);
    // Decades 10..10000 span x = 90..610, F 0.1..10 span y = 450..50, a decade of n each
    // 173 units and half a decade of F each 100; the fitted line joins the first and the last.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ((circles[k].points[0].x + circles[k].points[1].x) / 2,
                  std::lround(90 + 520.0 * k / 3));
        EXPECT_EQ((circles[k].points[0].y + circles[k].points[1].y) / 2, 350 - 100 * k);
    }
    std::vector<RecordedCall> fit;
    for (const RecordedCall& call : dc.records(CallKind::kLineTo))
        if (call.pen.color() == RGB(255, 120, 0) && call.points[1].x > 200) fit.push_back(call);
    ASSERT_EQ(fit.size(), 1u);
    EXPECT_EQ(fit[0].points[0], (DrawPoint{90, 350}));
    EXPECT_EQ(fit[0].points[1], (DrawPoint{610, 50}));
}

TEST(DfaRenderer, NoLogarithmWithoutFluctuation) {
    DfaResult r = Straight();
    for (analysis::DfaSize& size : r.sizes) size.F = 0;
    r.fit = analysis::FitDfaLine(r.sizes, std::nullopt);
    RecordingDC dc;
    DrawDfa(dc, r, analysis::DfaOptions{});
    EXPECT_TRUE(Has(Texts(dc), "F(n) = 0 at every size: no logarithm to draw"));
    EXPECT_TRUE(dc.records(CallKind::kEllipse).empty());
}

}  // namespace
