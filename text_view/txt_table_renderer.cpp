#include "text_view/txt_table_renderer.h"

#include <cstdio>
#include <string>

#include "drawing/dc.h"
#include "text/txtdoc.h"

namespace {

// "NO'", 33 blanks, "WORD", 15 blanks, "APPEARENCE": the headings sit over their columns.
const char koteret[] = "NO'                                 WORD               APPEARENCE";

constexpr int kMaxRows = 140;

std::string FormatNumber(long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%3ld", value);
    return buffer;
}

// Two blanks, then the word right-aligned in 20 characters ("  %20s").
std::string FormatWord(const std::string& word) {
    const std::size_t pad = word.size() < 20 ? 20 - word.size() : 0;
    return "  " + std::string(pad, ' ') + word;
}

}  // namespace

CSize TxtTableExtent() { return CSize{500, 3000}; }

void DrawTxtTable(CDC& dc, const CTxtDoc& doc) {
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const int w = tm.tmAveCharWidth;
    const int h = tm.tmHeight + tm.tmExternalLeading;
    const int right = 50 * w + 5;

    CPen Blue(PS_SOLID, 1, RGB(0, 0, 130));
    CPen Red(PS_SOLID, 1, RGB(255, 120, 0));

    CPen* held = dc.SelectObject(&Red);
    dc.TextOut(7, 5, koteret);
    dc.MoveTo(5, h / 2 + 12);
    dc.LineTo(right, h / 2 + 12);
    dc.SelectObject(held);
    Red.DeleteObject();

    int rows = 0;
    while (rows < kMaxRows && doc.array_names[rows].app != 0) {
        const names& row = doc.array_names[rows];
        const int y = (rows + 2) * h;
        dc.SelectObject(&Blue);
        dc.TextOut(5, y, FormatNumber(rows + 1));
        dc.TextOut(14 * w + 5, y, FormatWord(row.word));
        dc.TextOut(40 * w + 5, y, FormatNumber(row.app));
        dc.MoveTo(5, y + h / 2 + 7);
        dc.LineTo(right, y + h / 2 + 7);
        ++rows;
    }

    // The column lines end on the last row rule and are drawn in whatever pen is selected:
    // Blue after a row, the surface's own pen when the list is empty.
    const int bottom = (rows + 1) * h + h / 2 + 7;
    for (const int x : {5, 5 * w + 5, 37 * w + 5, right}) {
        dc.MoveTo(x, 5);
        dc.LineTo(x, bottom);
    }
    dc.SelectObject(held);
    Blue.DeleteObject();
}
