#include "drawing/dc.h"

#include <stdexcept>

namespace {

CFont MakeDefaultFont() {
    CFont font;
    font.CreateFont(16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
    return font;
}

}  // namespace

const CFont& CDC::DefaultFont() {
    static const CFont font = MakeDefaultFont();
    return font;
}

CDC::CDC() : stock_font_(DefaultFont()), pen_(&stock_pen_), font_(&stock_font_) {}

CPen* CDC::SelectObject(CPen* pen) {
    if (pen == nullptr || !pen->IsCreated()) throw std::invalid_argument("pen not created");
    CPen* previous = pen_;
    pen_ = pen;
    PenSelected(*pen);
    return previous;
}

CFont* CDC::SelectObject(CFont* font) {
    if (font == nullptr || !font->IsCreated()) throw std::invalid_argument("font not created");
    CFont* previous = font_;
    font_ = font;
    FontSelected(*font);
    return previous;
}

bool CDC::TextOut(int x, int y, const std::string& text) {
    DrawText(x, y, text, *font_);
    return true;
}

void CDC::MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
    Moved(x, y);
}

bool CDC::LineTo(int x, int y) {
    DrawLine(x_, y_, x, y, *pen_);
    x_ = x;
    y_ = y;
    return true;
}

bool CDC::Ellipse(int left, int top, int right, int bottom) {
    DrawEllipse(left, top, right, bottom, *pen_);
    return true;
}

bool CDC::GetTextMetrics(TEXTMETRIC* metrics) {
    if (metrics == nullptr) return false;
    *metrics = Metrics(*font_);
    return true;
}
