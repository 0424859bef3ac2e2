#include "drawing/recording_dc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dc_contract.h"

namespace {

// Whether a recorded line lights (x, y).
class RecordingSurface : public DcSurface {
  public:
    CDC& dc() override { return dc_; }
    bool Inked(int x, int y) override { return dc_.Lit(x, y); }

  private:
    RecordingDC dc_;
};

INSTANTIATE_TEST_SUITE_P(Recording, DcContract,
                         testing::Values(DcBackend{
                             "Recording", [] { return std::make_unique<RecordingSurface>(); }}),
                         BackendName);

CFont MakeArial(int height, int escapement) {
    CFont font;
    font.CreateFont(height, 0, escapement, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    return font;
}

TEST(RecordingDC, KeepsEveryCallInCompactForm) {
    RecordingDC dc;
    CPen blue(PS_SOLID, 1, RGB(0, 0, 130));
    CPen dots(PS_DOT, 1, RGB(0, 255, 255));
    CFont vertical = MakeArial(16, 900);

    CPen* held_pen = dc.SelectObject(&blue);
    dc.TextOut(7, 5, "NO' , WORD(S), COUNT ");
    dc.MoveTo(60, 190);
    dc.LineTo(55, 12);
    dc.LineTo(-3, 40000);
    dc.SelectObject(&dots);
    dc.Ellipse(57, 57, 63, 63);
    CFont* held_font = dc.SelectObject(&vertical);
    dc.TextOut(10, 190, "");
    dc.SelectObject(held_font);
    dc.SelectObject(held_pen);

    const std::vector<std::string> expected = {
        "SelectPen(PS_SOLID,1,0,0,130)",
        "TextOut(7,5,NO' , WORD(S), COUNT )",
        "MoveTo(60,190)",
        "LineTo(55,12)",
        "LineTo(-3,40000)",
        "SelectPen(PS_DOT,1,0,255,255)",
        "Ellipse(57,57,63,63)",
        "SelectFont(Arial,16,900)",
        "TextOut(10,190,)",
        "SelectFont(Liberation Sans,16,0)",
        "SelectPen(PS_SOLID,1,0,0,0)",
    };
    EXPECT_EQ(dc.calls(), expected);
}

TEST(RecordingDC, RecordsCarryPointsPenAndFont) {
    RecordingDC dc;
    CPen red(PS_SOLID, 1, RGB(255, 120, 0));
    CFont small = MakeArial(12, 0);
    dc.MoveTo(5, 20);
    dc.LineTo(405, 20);
    dc.SelectObject(&red);
    dc.SelectObject(&small);
    dc.LineTo(405, 30);
    dc.TextOut(1, 2, "x");

    const auto lines = dc.records(CallKind::kLineTo);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<DrawPoint>{{5, 20}, {405, 20}}));
    EXPECT_EQ(lines[0].pen.color(), RGB(0, 0, 0));
    EXPECT_EQ(lines[1].points, (std::vector<DrawPoint>{{405, 20}, {405, 30}}));
    EXPECT_EQ(lines[1].pen.color(), RGB(255, 120, 0));

    const auto texts = dc.records(CallKind::kTextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "x");
    EXPECT_EQ(texts[0].font.face(), "Arial");
    EXPECT_EQ(texts[0].font.height(), 12);

    dc.Clear();
    EXPECT_TRUE(dc.calls().empty());
}

TEST(RecordingDC, DefaultFontMetricsComeFromTheConstructor) {
    TEXTMETRIC metrics;
    RecordingDC standard;
    standard.GetTextMetrics(&metrics);
    EXPECT_EQ(metrics.tmHeight, 16);
    EXPECT_EQ(metrics.tmExternalLeading, 0);
    EXPECT_EQ(metrics.tmAveCharWidth, 8);

    TEXTMETRIC printer = RecordingDC::DefaultMetrics();
    printer.tmHeight = 50;
    printer.tmExternalLeading = 2;
    printer.tmAveCharWidth = 25;
    RecordingDC configured(printer);
    configured.GetTextMetrics(&metrics);
    EXPECT_EQ(metrics.tmHeight, 50);
    EXPECT_EQ(metrics.tmExternalLeading, 2);
    EXPECT_EQ(metrics.tmAveCharWidth, 25);
}

TEST(RecordingDC, OtherFontsMeasureByTheirHeight) {
    struct Case {
        int height, escapement, tm_height, ave_width;
    };
    const Case cases[] = {
        {16, 0, 18, 9}, {16, 900, 18, 9}, {13, 0, 14, 7}, {12, 0, 13, 6}, {-12, 0, 13, 6}};
    for (const Case& c : cases) {
        RecordingDC dc;
        CFont font = MakeArial(c.height, c.escapement);
        dc.SelectObject(&font);
        TEXTMETRIC metrics;
        dc.GetTextMetrics(&metrics);
        EXPECT_EQ(metrics.tmHeight, c.tm_height) << c.height;
        EXPECT_EQ(metrics.tmAveCharWidth, c.ave_width) << c.height;
        EXPECT_EQ(metrics.tmExternalLeading, 0) << c.height;
    }
}

}  // namespace
