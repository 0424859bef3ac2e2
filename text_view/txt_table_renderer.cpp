#include "text_view/txt_table_renderer.h"

#include <algorithm>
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

int RowCount(const CTxtDoc& doc) {
    int rows = 0;
    while (rows < kMaxRows && doc.array_names[rows].app != 0) ++rows;
    return rows;
}

}  // namespace

CSize TxtTableExtent() { return CSize{500, 3000}; }

std::vector<TableBand> TxtTablePageBands(const TEXTMETRIC& metrics, const CTxtDoc& doc,
                                         int page_height) {
    const int h = metrics.tmHeight + metrics.tmExternalLeading;
    const int rows = RowCount(doc);
    // Row i's text starts at (i + 2)h; its rule lies at (i + 2)h + h/2 + 7, so the row ends
    // below both its text and its rule.
    const auto row_top = [h](int row) { return (row + 2) * h; };
    const auto row_end = [h](int row) {
        return std::max((row + 3) * h, (row + 2) * h + h / 2 + 8);
    };
    const int table_end = rows > 0 ? row_end(rows - 1) : h + h / 2 + 8;
    if (page_height <= 0 || table_end <= page_height) return {{0, std::max(page_height, 0)}};

    std::vector<TableBand> bands;
    int top = 0;
    int row = 0;
    while (row < rows) {
        int last = row;  // At least one row a page, however short the page.
        while (last + 1 < rows && row_end(last + 1) - top <= page_height) ++last;
        bands.push_back({top, row_end(last)});
        row = last + 1;
        if (row < rows) top = row_top(row);
    }
    return bands;
}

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
