#include "analysis_view/walk_axis.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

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
    // The unit is the largest whose one-decimal figure stays below 1000, judged after the
    // rounding: 999,997 reads "1M", not "1000k".
    static constexpr std::pair<double, const char*> kUnits[] = {{1e3, "k"}, {1e6, "M"}, {1e9, "G"}};
    std::string label;
    const char* suffix = "";
    for (const auto& [unit, name] : kUnits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bases) / unit);
        label = text, suffix = name;
        if (std::abs(std::strtod(text, nullptr)) < 1000) break;
    }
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
