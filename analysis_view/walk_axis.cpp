#include "analysis_view/walk_axis.h"

#include <cmath>
#include <cstdio>

double NiceTickStep(double span, int most) {
    const double rough = span / most;
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (;; power *= 10)
        for (const double factor : {1.0, 2.0, 5.0})
            if (factor * power >= rough * (1 - 1e-12)) return factor * power;
}

std::string BasesLabel(std::int64_t bases) {
    const std::int64_t magnitude = bases < 0 ? -bases : bases;
    if (magnitude < 1000) return std::to_string(bases);
    const char* suffix = "k";
    double scaled = static_cast<double>(bases) / 1e3;
    if (magnitude >= 1000000000) {
        suffix = "G", scaled = static_cast<double>(bases) / 1e9;
    } else if (magnitude >= 1000000) {
        suffix = "M", scaled = static_cast<double>(bases) / 1e6;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", scaled);
    std::string label = text;
    if (label.size() > 2 && label.compare(label.size() - 2, 2, ".0") == 0)
        label.resize(label.size() - 2);
    return label + suffix;
}

std::string ValueLabel(double value, int digits) {
    if (std::abs(value) < 1e-12) return "0";
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}
