#include "text_view/rank_graph_renderer.h"

#include <cmath>
#include <string>

#include "drawing/dc.h"
#include "text/txtdoc.h"

namespace {

const char kRankTitle[] = "RANK     ORDER    OF    WORD";
const char kCountTitle[] = "NUMBER   OF  OCCURENCES  OF  THE  WORD";

constexpr int kLeft = 60;     // The vertical axis: rank 1.
constexpr int kRight = 750;   // Rank 1000.
constexpr int kBottom = 355;  // The horizontal axis: count 10.
constexpr int kTop = 25;      // Count 10000.
constexpr int kRankLimit = 300;

// The scales truncate toward zero, as an integer conversion does.
int Truncated(double value) { return static_cast<int>(value); }

// Height of the grid line of the value v within a decade's run (count 10 * v).
int GridY(int v) { return kBottom - Truncated(110.0 * std::log10(static_cast<double>(v))); }

bool IsLabelledRank(int rank) {
    return rank < 6 || rank == 10 || rank == 20 || rank == 40 || rank == 100 || rank == 200;
}

CFont MakeArial(int height, int escapement) {
    CFont font;
    font.CreateFont(height, 0, escapement, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    return font;
}

void DrawGrid(CDC& dc, int w) {
    int k = 1;
    for (int d = 10; d < 1001; d *= 10, ++k) {
        const int s = d / 10;
        for (int v = s; v < d + 1;) {
            dc.MoveTo(kLeft, GridY(v));
            dc.LineTo(kRight, GridY(v));
            dc.MoveTo(RankGraphX(v), kBottom);
            dc.LineTo(RankGraphX(v), kTop);
            v += s;
            if (v == d) {
                const std::string count = std::to_string(10 * d);
                dc.TextOut(53 + 230 * k, kBottom, std::to_string(d));
                dc.TextOut(55 - static_cast<int>(count.size()) * w, 346 - 110 * k, count);
                // The decade's line is drawn once more; the next step draws it a third time.
                dc.MoveTo(RankGraphX(d), kBottom);
                dc.LineTo(RankGraphX(d), kTop);
            }
        }
        // The numbers of the origin, written again with every decade.
        dc.TextOut(kLeft, kBottom, "1");
        dc.TextOut(55 - 2 * w, 341, "10");
    }
}

}  // namespace

int RankGraphX(int rank) {
    return kLeft + Truncated(230.0 * std::log10(static_cast<double>(rank)));
}

int RankGraphY(int count) {
    return 465 - Truncated(110.0 * std::log10(static_cast<double>(count)));
}

CSize RankGraphExtent() { return CSize{800, 400}; }

void DrawRankGraph(CDC& dc, const CTxtDoc& doc) {
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const int w = tm.tmAveCharWidth;

    CPen BluePen(PS_SOLID, 1, RGB(0, 0, 130));
    CPen BlueDashPen(PS_DOT, 1, RGB(0, 255, 255));
    CPen RedPen(PS_SOLID, 1, RGB(255, 120, 0));

    // The axis numbers come before the axes, which pass over them.
    CPen* held_pen = dc.SelectObject(&BlueDashPen);
    DrawGrid(dc, w);
    dc.SelectObject(held_pen);
    BlueDashPen.DeleteObject();

    held_pen = dc.SelectObject(&BluePen);
    dc.MoveTo(kLeft, kTop);
    dc.LineTo(kLeft, kBottom);
    dc.MoveTo(kLeft, kBottom);
    dc.LineTo(kRight, kBottom);
    dc.SelectObject(held_pen);
    BluePen.DeleteObject();

    CFont HorFont = MakeArial(16, 0);
    CFont* held_font = dc.SelectObject(&HorFont);
    dc.TextOut(260, 368, kRankTitle);
    dc.SelectObject(held_font);
    HorFont.DeleteObject();

    CFont VerFont = MakeArial(16, 900);
    held_font = dc.SelectObject(&VerFont);
    dc.TextOut(0, 335, kCountTitle);
    dc.SelectObject(held_font);
    VerFont.DeleteObject();

    CFont DashFont = MakeArial(13, 0);
    held_font = dc.SelectObject(&DashFont);
    held_pen = dc.SelectObject(&RedPen);
    for (int j = 1; j < kRankLimit && doc.array_names[j - 1].app > 9; ++j) {
        const names& row = doc.array_names[j - 1];
        const int x_pos = RankGraphX(j);
        const int y_pos = RankGraphY(row.app);
        dc.Ellipse(x_pos - 3, y_pos - 3, x_pos + 3, y_pos + 3);
        if (IsLabelledRank(j)) dc.TextOut(x_pos + 4, y_pos - 15, row.word);
    }
    dc.SelectObject(held_font);
    DashFont.DeleteObject();
    dc.SelectObject(held_pen);
    RedPen.DeleteObject();
}
