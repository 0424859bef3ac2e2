#include "drawing/recording_dc.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "drawing/line_pixels.h"

namespace {

std::string StyleName(int style) {
    switch (style) {
        case PS_SOLID:
            return "PS_SOLID";
        case PS_DOT:
            return "PS_DOT";
        default:
            return std::to_string(style);
    }
}

bool IsDefaultFont(const CFont& font) {
    const CFont& def = CDC::DefaultFont();
    return font.face() == def.face() && font.height() == def.height() &&
           font.escapement() == def.escapement();
}

}  // namespace

TEXTMETRIC RecordingDC::DefaultMetrics() {
    TEXTMETRIC metrics;
    metrics.tmHeight = 16;
    metrics.tmAscent = 13;
    metrics.tmDescent = 3;
    metrics.tmExternalLeading = 0;
    metrics.tmAveCharWidth = 8;
    metrics.tmMaxCharWidth = 8;
    return metrics;
}

RecordingDC::RecordingDC(const TEXTMETRIC& default_font_metrics)
    : default_metrics_(default_font_metrics) {}

std::vector<std::string> RecordingDC::calls() const {
    std::vector<std::string> texts;
    texts.reserve(records_.size());
    for (const RecordedCall& call : records_) texts.push_back(Format(call));
    return texts;
}

std::vector<RecordedCall> RecordingDC::records(CallKind kind) const {
    std::vector<RecordedCall> matching;
    for (const RecordedCall& call : records_) {
        if (call.kind == kind) matching.push_back(call);
    }
    return matching;
}

std::string RecordingDC::Format(const RecordedCall& call) {
    auto point = [&call](std::size_t i) {
        return std::to_string(call.points[i].x) + "," + std::to_string(call.points[i].y);
    };
    switch (call.kind) {
        case CallKind::kTextOut:
            return "TextOut(" + point(0) + "," + call.text + ")";
        case CallKind::kMoveTo:
            return "MoveTo(" + point(0) + ")";
        case CallKind::kLineTo:
            return "LineTo(" + point(1) + ")";
        case CallKind::kEllipse:
            return "Ellipse(" + point(0) + "," + point(1) + ")";
        case CallKind::kSelectPen: {
            const COLORREF c = call.pen.color();
            return "SelectPen(" + StyleName(call.pen.style()) + "," +
                   std::to_string(call.pen.width()) + "," + std::to_string(GetRValue(c)) + "," +
                   std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c)) + ")";
        }
        case CallKind::kSelectFont:
            return "SelectFont(" + call.font.face() + "," + std::to_string(call.font.height()) +
                   "," + std::to_string(call.font.escapement()) + ")";
    }
    return {};
}

void RecordingDC::PenSelected(const CPen& /*pen*/) { Record(CallKind::kSelectPen, {}); }

void RecordingDC::FontSelected(const CFont& /*font*/) { Record(CallKind::kSelectFont, {}); }

void RecordingDC::Moved(int x, int y) { Record(CallKind::kMoveTo, {{x, y}}); }

void RecordingDC::DrawText(int x, int y, const std::string& text, const CFont& /*font*/) {
    Record(CallKind::kTextOut, {{x, y}}, text);
}

void RecordingDC::DrawLine(int x0, int y0, int x1, int y1, const CPen& /*pen*/) {
    Record(CallKind::kLineTo, {{x0, y0}, {x1, y1}});
}

void RecordingDC::DrawEllipse(int left, int top, int right, int bottom, const CPen& /*pen*/) {
    Record(CallKind::kEllipse, {{left, top}, {right, bottom}});
}

bool RecordingDC::Lit(int x, int y) const {
    for (const RecordedCall& call : records_) {
        if (call.kind != CallKind::kLineTo) continue;
        const DrawPoint a = call.points[0];
        const DrawPoint b = call.points[1];
        if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x) || y < std::min(a.y, b.y) ||
            y > std::max(a.y, b.y))
            continue;
        const std::vector<CPoint> pixels = LinePixels(a.x, a.y, b.x, b.y);
        if (std::find(pixels.begin(), pixels.end(), CPoint{x, y}) != pixels.end()) return true;
    }
    return false;
}

TEXTMETRIC RecordingDC::Metrics(const CFont& font) {
    if (IsDefaultFont(font)) return default_metrics_;
    const int height = std::abs(font.height());
    TEXTMETRIC metrics;
    metrics.tmHeight = height + height / 8;
    metrics.tmDescent = metrics.tmHeight / 5;
    metrics.tmAscent = metrics.tmHeight - metrics.tmDescent;
    metrics.tmExternalLeading = 0;
    metrics.tmAveCharWidth = height * 9 / 16;
    metrics.tmMaxCharWidth = height;
    return metrics;
}

void RecordingDC::Record(CallKind kind, std::vector<DrawPoint> points, std::string text) {
    records_.push_back({kind, std::move(points), std::move(text), *SelectedPen(), *SelectedFont()});
}
