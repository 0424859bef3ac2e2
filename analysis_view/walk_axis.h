// Axes of the walk analyses' pictures: steps of 1, 2 or 5 times a power of ten between
// ticks, and positions in bases with k, M and G suffixes. No Qt.
#pragma once

#include <cstdint>
#include <string>

// The smallest step of 1, 2 or 5 times a power of ten that cuts `span` into at most
// `most` pieces (span > 0, most >= 1).
double NiceTickStep(double span, int most);

// Bases as a short label: "950", "12k", "1.5M", "3G"; a whole count below a thousand and one
// decimal at most above.
std::string BasesLabel(std::int64_t bases);

// A value with up to `digits` significant digits, no exponent for ordinary sizes: "0.05".
std::string ValueLabel(double value, int digits = 3);
