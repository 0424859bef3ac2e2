// Layout arithmetic of the sequence pictures. Logical coordinates are 16-bit signed units, so
// every coordinate a picture computes is taken modulo 2^16 like the surface's own; with any
// real font the values stay far inside that range.
#pragma once

#include <cstdint>

inline int Unit16(long long value) { return static_cast<std::int16_t>(value); }
