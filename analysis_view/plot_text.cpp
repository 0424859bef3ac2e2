#include "analysis_view/plot_text.h"

#include "drawing/gdi_object.h"

namespace plot {

void Line(CDC& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

void Text(CDC& dc, int x, int y, const std::string& text, int height, int escapement) {
    CFont font;
    font.CreateFont(height, 0, escapement, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* held = dc.SelectObject(&font);
    dc.TextOut(x, y, text);
    dc.SelectObject(held);
}

int TextWidth(const std::string& text, int height) {
    return static_cast<int>(text.size()) * height * 9 / 16;
}

}  // namespace plot
