// Byte classes shared by the sequence scans. No Qt.
#pragma once

#include <array>
#include <cstdint>

namespace char_class {

// One class per byte: the base digits of a word code (a 0, g 1, c 2, t 3; A, G, C, T are the
// same bases), then any other character of a base group, a blank (blank, tab, CR, VT, FF: a
// CR of a CR LF line end is thus a blank), and the line feed.
enum : uint8_t { kA = 0, kG = 1, kC = 2, kT = 3, kOther = 4, kBlank = 5, kLineFeed = 6 };

inline constexpr std::array<uint8_t, 256> kClass = [] {
    std::array<uint8_t, 256> table{};
    table.fill(kOther);
    table['a'] = kA;
    table['g'] = kG;
    table['c'] = kC;
    table['t'] = kT;
    table['A'] = kA;
    table['G'] = kG;
    table['C'] = kC;
    table['T'] = kT;
    for (unsigned char c : {' ', '\t', '\r', '\v', '\f'}) table[c] = kBlank;
    table['\n'] = kLineFeed;
    return table;
}();

inline uint8_t ClassOf(char c) { return kClass[static_cast<unsigned char>(c)]; }
inline bool IsBlank(char c) { return ClassOf(c) >= kBlank; }

// A token whose first byte is in 97..127 or is an upper-case letter A-Z is a base group; any
// other one (digits, punctuation, bytes of 128 and above) a position number.
inline bool StartsGroup(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 97 && u < 128) || (u >= 'A' && u <= 'Z');
}

}  // namespace char_class
