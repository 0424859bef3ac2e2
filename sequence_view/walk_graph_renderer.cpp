#include "sequence_view/walk_graph_renderer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "drawing/dc.h"
#include "sequence/dnadoc.h"
#include "sequence_view/logical_units.h"

namespace {

// Plot geometry in logical units.
constexpr int kLeft = 60;         // Vertical axis; point i lies at x = kLeft + i.
constexpr int kAxisEnd = 750;     // Right end of the horizontal axis.
constexpr int kTop = 25;          // Level base + max_step.
constexpr int kAxis = 355;        // Horizontal axis, level base - max_step.
constexpr int logic_zero = 190;   // Middle line, level base.
constexpr int kHalfHeight = 165;  // From the middle line to the top or the axis.

// Labels are whole decimal numbers; levels and positions are summed in 64 bits so that no
// label of a long sequence overflows.
std::string Label(std::int64_t value) { return std::to_string(value); }
int LabelLength(std::int64_t value) { return static_cast<int>(Label(value).size()); }

void CreateArial(CFont& font, int height, int escapement) {
    font.CreateFont(height, 0, escapement, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

void DrawLine(CDC& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// Height of a level above the middle line; |level| is at most max_step, so the product
// stays far inside 64 bits; an all-zero profile has no divisor and lies flat.
int PointOffset(std::int64_t level, std::int64_t max_step) {
    if (max_step == 0) return 0;
    return static_cast<int>(level * kHalfHeight / max_step);
}

}  // namespace

CSize WalkGraphExtent() { return CSize{800, 400}; }

StatusPanes DrawWalkGraph(CDC& dc, const CDnaDoc& doc) {
    StatusPanes panes;
    panes.pane3 = "Scale:" + std::to_string(doc.scale);
    const auto sign = [](auto down) { return down == 1 ? '-' : '+'; };
    panes.pane2 = std::string("A:") + sign(doc.m_A_dn) + "   G:" + sign(doc.m_G_dn) +
                  "   C:" + sign(doc.m_C_dn) + "   T:" + sign(doc.m_T_dn);

    CPen blue_pen(PS_SOLID, 1, RGB(0, 0, 130));
    CPen* held_pen = dc.SelectObject(&blue_pen);
    dc.MoveTo(kLeft, kTop);
    dc.LineTo(kLeft, kAxis);
    dc.LineTo(kAxisEnd, kAxis);

    CFont ver_font;
    CreateArial(ver_font, 16, 900);
    CFont* held_font = dc.SelectObject(&ver_font);
    dc.TextOut(10, logic_zero, "X(i)");
    dc.SelectObject(held_font);
    ver_font.DeleteObject();

    CFont hor_font;
    CreateArial(hor_font, 16, 0);
    held_font = dc.SelectObject(&hor_font);
    dc.TextOut(360, 368, "STEP i");
    dc.SelectObject(held_font);
    hor_font.DeleteObject();

    CFont dash_font;
    CreateArial(dash_font, 12, 0);
    held_font = dc.SelectObject(&dash_font);
    const std::string first_label = Label(doc.min_num);
    dc.TextOut(55, 357, first_label);

    TEXTMETRIC metrics;
    dc.GetTextMetrics(&metrics);
    const int w = Unit16(metrics.tmAveCharWidth);
    const int h = Unit16(metrics.tmHeight + metrics.tmExternalLeading);
    const int points = Unit16(doc.max_array);

    // The two end labels never stand on each other (a reversed zoom has no points, a short
    // walk few): the last one keeps a character's room after the first.
    const int last_x = std::max<int>(points + 55, 55 + (first_label.size() + 1) * w);
    dc.TextOut(Unit16(last_x), 357, Label(doc.max_num));

    // Top and bottom labels share their x, taken from the top label's length.
    const std::int64_t top_level = std::int64_t{doc.base} + doc.max_step;
    const std::int64_t bottom_level = std::int64_t{doc.base} - doc.max_step;
    const int n = LabelLength(top_level);
    dc.TextOut(Unit16(48 - n * w), Unit16(kAxis - h), Label(bottom_level));
    dc.TextOut(Unit16(48 - n * w), kTop, Label(top_level));
    DrawLine(dc, 59, kTop, 62, kTop);

    const int m = LabelLength(doc.base);
    dc.TextOut(Unit16(58 - m * w), Unit16(logic_zero - h / 2), Label(doc.base));
    DrawLine(dc, 59, logic_zero, 62, logic_zero);

    const int d = Unit16(points / 10);
    for (int k = 1; k <= 9; ++k) {
        const int s = Unit16(d * k);
        dc.TextOut(Unit16(s + 55), 357, Label(doc.min_num + std::int64_t{s} * doc.scale));
        DrawLine(dc, Unit16(s + 60), 353, Unit16(s + 60), 356);
    }
    dc.SelectObject(held_font);
    dash_font.DeleteObject();
    dc.SelectObject(held_pen);
    blue_pen.DeleteObject();

    CPen red_pen(PS_SOLID, 1, RGB(255, 120, 0));
    held_pen = dc.SelectObject(&red_pen);
    dc.MoveTo(kLeft, logic_zero);
    // Never more points than the profile holds, whatever max_array says.
    const int drawn = std::min(points, static_cast<int>(std::size(doc.step)));
    for (int i = 0; i < drawn; ++i) {
        dc.LineTo(Unit16(kLeft + i), Unit16(logic_zero - PointOffset(doc.step[i], doc.max_step)));
    }
    dc.SelectObject(held_pen);
    red_pen.DeleteObject();
    return panes;
}
