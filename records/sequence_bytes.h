// How the record readers class the bytes of sequence lines. No Qt.
#pragma once

#include <array>
#include <cstdint>

namespace records {

// One class per byte: the bases a, c, g, t in either case; n or N; any other letter; the
// blanks that separate tokens (blank, tab, CR, VT, FF) and the line feed; anything else.
enum ByteClass : uint8_t { kBase, kN, kOtherLetter, kBlank, kLineFeed, kOtherByte };

inline constexpr std::array<uint8_t, 256> kByteClass = [] {
    std::array<uint8_t, 256> table{};
    table.fill(kOtherByte);
    for (int c = 'a'; c <= 'z'; ++c) table[c] = table[c - 'a' + 'A'] = kOtherLetter;
    for (unsigned char c : {'a', 'c', 'g', 't', 'A', 'C', 'G', 'T'}) table[c] = kBase;
    table['n'] = table['N'] = kN;
    for (unsigned char c : {' ', '\t', '\r', '\v', '\f'}) table[c] = kBlank;
    table['\n'] = kLineFeed;
    return table;
}();

inline uint8_t ByteClassOf(char c) { return kByteClass[static_cast<unsigned char>(c)]; }
inline bool IsLetter(char c) { return ByteClassOf(c) <= kOtherLetter; }
inline bool IsSpace(char c) {
    const uint8_t cls = ByteClassOf(c);
    return cls == kBlank || cls == kLineFeed;
}

// A token of a GenBank sequence section whose first byte is 97 to 127 or a letter A-Z is a
// base group; any other one is a position number.
inline bool StartsGroup(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 97 && u < 128) || (u >= 'A' && u <= 'Z');
}

// What a record's sequence characters were, beside the bases: the characters that the word
// table skips (n, other letters) and, for FASTA, EMBL and bare sequence, the characters of
// sequence lines that are not letters and were dropped (digits, '-', '*', '.').
struct SkipCounts {
    int64_t n = 0;
    int64_t other_letters = 0;
    int64_t other_characters = 0;
    int64_t Total() const { return n + other_letters + other_characters; }
    friend bool operator==(const SkipCounts&, const SkipCounts&) = default;
};

}  // namespace records
