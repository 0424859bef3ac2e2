// The text document's reading rules as plain functions, shared by the one-thread read and the
// parallel one: the byte classes, the end of a token found eight bytes at a time, the
// separators of 64 bytes found at once, and the cleaning of a token into a word. No Qt; no
// state.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/token.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace word_scan {

inline constexpr char kCtrlZ = 26;  // Ends a text file.
inline constexpr std::uint64_t kEvery =
    0x0101010101010101ULL;  // Times a byte: that byte everywhere.
// The longest raw token that can make a word.
inline constexpr std::size_t kMaxWordLength = 20;

enum ByteClass : unsigned char { kTokenByte, kWhiteSpace, kEndOfInput };

inline constexpr std::array<unsigned char, 256> kByteClass = [] {
    std::array<unsigned char, 256> table{};
    table.fill(kTokenByte);
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = kWhiteSpace;
    table[static_cast<unsigned char>(kCtrlZ)] = kEndOfInput;
    return table;
}();

inline unsigned char ClassOf(char c) { return kByteClass[static_cast<unsigned char>(c)]; }

// The first byte from `p` on that is white space or Ctrl-Z; one must follow, and 8 bytes
// past it must be readable. White space and Ctrl-Z are below 0x21, so a word-wide test finds
// candidates eight bytes at a time (its lowest flagged byte is exact).
inline const char* EndOfToken(const char* p) {
    for (;;) {
        std::uint64_t bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        const std::uint64_t low = (bytes - kEvery * 0x21) & ~bytes & (kEvery * 0x80);
        if (low == 0) {
            p += 8;
            continue;
        }
        p += std::countr_zero(low) / 8;
        if (ClassOf(*p) != kTokenByte) return p;
        ++p;  // Another control byte: part of the token.
    }
}

// Bytes looked at at once by SeparatorBits.
inline constexpr std::size_t kBlockBytes = 64;

// Bit i is set where byte p[i] of the 64 bytes at `p` ends a token: white space or Ctrl-Z.
inline std::uint64_t SeparatorBits(const char* p) {
#if defined(__SSE2__)
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        // Tab, line feed, vertical tab, form feed and carriage return are 9 to 13: less than
        // 5 once 9 is taken off, as unsigned bytes.
        const __m128i from_tab = _mm_sub_epi8(v, _mm_set1_epi8(9));
        const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(from_tab, _mm_set1_epi8(4)), from_tab);
        const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
        const __m128i stop = _mm_cmpeq_epi8(v, _mm_set1_epi8(kCtrlZ));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(controls, blank), stop));
        bits |= std::uint64_t{static_cast<std::uint16_t>(mask)} << (16 * k);
    }
    return bits;
#else
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kBlockBytes; ++i)
        bits |= std::uint64_t{ClassOf(p[i]) != kTokenByte} << i;
    return bits;
#endif
}

// Bit 7 of each byte of `folded` (bytes already or-ed with 0x20) is set where the byte is a
// letter a to z. Or-ing 0x20 maps A to Z onto a to z and no other byte into that range.
inline std::uint64_t LetterBits(std::uint64_t folded) {
    const std::uint64_t low7 = folded & (kEvery * 0x7f);
    const std::uint64_t from_a = low7 + kEvery * (0x80 - 'a');      // Bit 7 set from 'a' on.
    const std::uint64_t past_z = low7 + kEvery * (0x80 - 'z' - 1);  // Bit 7 set past 'z'.
    return from_a & ~past_z & ~folded & (kEvery * 0x80);
}

inline bool IsEdgeMark(char c) { return c == '.' || c == ',' || c == '"' || c == '\''; }

// Cleans `token` in place into a word; false when it is none. One leading run of edge marks
// and one trailing mark go, upper case becomes lower case, and what is left must be letters
// a to z, out of a raw token of 1 to 20 bytes.
inline bool CleanWord(Token& token) {
    const std::size_t length = token.size();
    // The limit applies to the raw token, before any trimming.
    if (length == 0 || length > kMaxWordLength) return false;
    // A whole run of leading marks goes, but only one trailing mark: the byte before that
    // one is part of the word and has to be a letter.
    if (IsEdgeMark(token[0])) {
        std::size_t first = 1;
        while (first < length && IsEdgeMark(token[first])) ++first;
        if (first == length) return false;
        token.erase_front(first);
    }
    if (IsEdgeMark(token[token.size() - 1])) token.truncate(token.size() - 1);
    // Eight bytes at a time: each must be a letter, and becomes its lower-case form.
    bool word = true;
    for (std::size_t k = 0; k * 8 < token.size(); ++k) {
        const std::uint64_t folded = token.word(k) | kEvery * 0x20;
        word &= (LetterBits(folded) & token.mask(k)) == (kEvery * 0x80 & token.mask(k));
        token.word(k) = folded & token.mask(k);
    }
    return word;
}

}  // namespace word_scan
