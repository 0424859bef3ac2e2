// Byte classes shared by the sequence scans. No Qt.
#pragma once

#include <array>
#include <cstdint>

namespace char_class {

// Token separators: blank, tab, LF, CR, VT and FF. A CR of a CR LF line end is thus a blank.
inline constexpr std::array<bool, 256> kBlank = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f'}) table[c] = true;
    return table;
}();

inline bool IsBlank(char c) { return kBlank[static_cast<unsigned char>(c)]; }

// The digit of a base in a word code (a 0, g 1, c 2, t 3); -1 for every other byte.
inline constexpr std::array<int8_t, 256> kBaseDigit = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    table['a'] = 0;
    table['g'] = 1;
    table['c'] = 2;
    table['t'] = 3;
    return table;
}();

// A token whose first byte is in 97..127 is a base group; any other one a position number.
inline bool StartsGroup(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 97 && u < 128;
}

}  // namespace char_class
