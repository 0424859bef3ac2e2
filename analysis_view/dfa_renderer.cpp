#include "analysis_view/dfa_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis_view/plot_text.h"
#include "analysis_view/walk_axis.h"
#include "drawing/dc.h"

namespace {

using plot::Line;
using plot::Text;
using plot::TextWidth;

constexpr int kWidth = 640, kHeight = 520;
constexpr int kLeft = 90, kRight = 610, kTop = 50, kBottom = 450;

const COLORREF kAxisColour = RGB(0, 0, 0);
const COLORREF kGridColour = RGB(190, 190, 190);
const COLORREF kPointColour = RGB(0, 0, 130);
const COLORREF kFitColour = RGB(255, 120, 0);

// Decades low..high of a logarithmic axis, widened to whole decades.
struct LogScale {
    double low, high;  // log10 of the ends.
    int from, to;      // Logical units of the ends.
    int At(double log_value) const {
        return from + static_cast<int>(std::lround((to - from) * (log_value - low) / (high - low)));
    }
};

LogScale Decades(double low, double high, int from, int to) {
    double first = std::floor(low), last = std::ceil(high);
    if (last - first < 1) last = first + 1;
    return {first, last, from, to};
}

// "10", "1000", "1e+06": a power of ten as it is usually read.
std::string PowerLabel(int exponent) {
    if (exponent >= 0 && exponent <= 4)
        return std::to_string(static_cast<long>(std::pow(10, exponent)));
    if (exponent < 0 && exponent >= -3) return ValueLabel(std::pow(10.0, exponent));
    return "1e" + std::to_string(exponent);
}

}  // namespace

CSize DfaPictureSize() { return CSize{kWidth, kHeight}; }

void DrawDfa(CDC& dc, const analysis::DfaResult& result, const analysis::DfaOptions& options) {
    Text(dc, kLeft, 12,
         "DFA of " + result.record.name + ": " + BasesLabel(result.bases) + " bases, up " +
             options.up + ", order " + std::to_string(options.order),
         16);
    std::vector<std::pair<double, double>> points;  // log10 n, log10 F
    for (const analysis::DfaSize& size : result.sizes)
        if (size.F > 0) points.emplace_back(std::log10(size.n), std::log10(size.F));

    CPen axis(PS_SOLID, 1, kAxisColour);
    CPen* held = dc.SelectObject(&axis);
    dc.MoveTo(kLeft, kTop);
    dc.LineTo(kRight, kTop);
    dc.LineTo(kRight, kBottom);
    dc.LineTo(kLeft, kBottom);
    dc.LineTo(kLeft, kTop);
    dc.SelectObject(held);
    Text(dc, (kLeft + kRight) / 2 - TextWidth("box size n") / 2, kBottom + 28, "box size n");
    Text(dc, 16, (kTop + kBottom) / 2 + TextWidth("F(n)") / 2, "F(n)", 14, 900);
    if (points.empty()) {
        Text(dc, kLeft + 20, (kTop + kBottom) / 2 - 8,
             "F(n) = 0 at every size: no logarithm to draw");
        return;
    }

    double x_low = points.front().first, x_high = x_low, y_low = points.front().second,
           y_high = y_low;
    for (const auto& [px, py] : points) {
        x_low = std::min(x_low, px), x_high = std::max(x_high, px);
        y_low = std::min(y_low, py), y_high = std::max(y_high, py);
    }
    const LogScale x = Decades(x_low, x_high, kLeft, kRight);
    const LogScale y = Decades(y_low, y_high, kBottom, kTop);

    // A grid line and a label at every decade.
    CPen grid(PS_DOT, 1, kGridColour);
    held = dc.SelectObject(&grid);
    for (int e = static_cast<int>(x.low); e <= static_cast<int>(x.high); ++e) {
        const int px = x.At(e);
        if (px > kLeft && px < kRight) Line(dc, px, kTop + 1, px, kBottom - 1);
        const std::string label = PowerLabel(e);
        Text(dc, px - TextWidth(label) / 2, kBottom + 6, label);
    }
    for (int e = static_cast<int>(y.low); e <= static_cast<int>(y.high); ++e) {
        const int py = y.At(e);
        if (py > kTop && py < kBottom) Line(dc, kLeft + 1, py, kRight - 1, py);
        const std::string label = PowerLabel(e);
        Text(dc, kLeft - 8 - TextWidth(label), py - 7, label);
    }
    dc.SelectObject(held);

    const analysis::DfaFit& fit = result.fit;
    if (fit.alpha) {
        // The line across the sizes that entered the fit.
        double from = x_high, to = x_low;
        for (const analysis::DfaSize& size : result.sizes) {
            if (size.F <= 0) continue;
            if (options.fit && (size.n < options.fit->first || size.n > options.fit->second))
                continue;
            from = std::min(from, std::log10(size.n)), to = std::max(to, std::log10(size.n));
        }
        CPen pen(PS_SOLID, 2, kFitColour);
        held = dc.SelectObject(&pen);
        Line(dc, x.At(from), y.At(*fit.intercept + *fit.alpha * from), x.At(to),
             y.At(*fit.intercept + *fit.alpha * to));
        dc.SelectObject(held);
    }
    CPen point_pen(PS_SOLID, 1, kPointColour);
    held = dc.SelectObject(&point_pen);
    for (const auto& [px, py] : points)
        dc.Ellipse(x.At(px) - 4, y.At(py) - 4, x.At(px) + 5, y.At(py) + 5);

    // The legend, in the upper left corner where the rising curve leaves room.
    const int lx = kLeft + 14, ly = kTop + 12;
    dc.Ellipse(lx + 6, ly + 3, lx + 15, ly + 12);
    dc.SelectObject(held);
    Text(dc, lx + 30, ly, "F(n), " + std::to_string(points.size()) + " sizes");
    CPen fit_pen(PS_SOLID, 2, kFitColour);
    held = dc.SelectObject(&fit_pen);
    Line(dc, lx, ly + 28, lx + 22, ly + 28);
    dc.SelectObject(held);
    std::string legend = "no fit (fewer than two sizes)";
    if (fit.alpha) {
        char text[96];
        std::snprintf(text, sizeof text, "alpha = %.3f", *fit.alpha);
        legend = text;
        if (fit.alpha_stderr) {
            std::snprintf(text, sizeof text, " +- %.3f", *fit.alpha_stderr);
            legend += text;
        }
        if (fit.r2) {
            std::snprintf(text, sizeof text, ", r2 = %.4f", *fit.r2);
            legend += text;
        }
    }
    Text(dc, lx + 30, ly + 21, legend);
}
