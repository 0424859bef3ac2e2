// How the record readers class the bytes of sequence lines. No Qt.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
    // Among other_letters: those outside the nucleotide alphabet (A, C, G, T, U, N and the
    // IUPAC codes B, D, H, K, M, R, S, V, W, Y, either case), which tell protein; and the u and
    // U, which --rna reads as t.
    int64_t non_nucleotide = 0;
    int64_t u = 0;
    int64_t Total() const { return n + other_letters + other_characters; }
    SkipCounts& operator+=(const SkipCounts& more) {
        n += more.n;
        other_letters += more.other_letters;
        other_characters += more.other_characters;
        non_nucleotide += more.non_nucleotide;
        u += more.u;
        return *this;
    }
    friend bool operator==(const SkipCounts&, const SkipCounts&) = default;
};

// Adds to `skipped` the letters of [p, end) that lie outside the nucleotide alphabet, and its
// u and U. A byte folded to lower case is in a..z only when it is a letter, so no byte needs
// a class, and the loop has no branch inside.
inline void CountOtherLetters(const char* p, const char* end, SkipCounts& skipped) {
    int64_t non_nucleotide = 0, u = 0;
    for (; p < end; ++p) {
        const uint8_t f = static_cast<uint8_t>(*p) | 0x20;
        // e f, i j, l, o p q, x, z: the letters that no base and no IUPAC code is.
        non_nucleotide += static_cast<uint8_t>(f - 'e') < 2 ? 1 : 0;
        non_nucleotide += static_cast<uint8_t>(f - 'i') < 2 ? 1 : 0;
        non_nucleotide += static_cast<uint8_t>(f - 'o') < 3 ? 1 : 0;
        non_nucleotide += (f == 'l' ? 1 : 0) + (f == 'x' ? 1 : 0) + (f == 'z' ? 1 : 0);
        u += f == 'u' ? 1 : 0;
    }
    skipped.non_nucleotide += non_nucleotide;
    skipped.u += u;
}

// The bytes of sequence lines by kind, counted without a branch per byte.
struct LetterCounts {
    int64_t bases = 0;        // a, c, g, t in either case.
    int64_t n = 0;            // n or N.
    int64_t letters = 0;      // Every letter, those above included.
    int64_t other_bytes = 0;  // Neither letters nor blanks and line ends.
    int64_t digits = 0;       // Among other_bytes, the digits 0 to 9.
};

// Adds the bytes of [p, end) to `counts`. The loop has no branch inside, so that the compiler
// can work on many bytes at once.
inline void CountLetters(const char* p, const char* end, LetterCounts& counts) {
    while (p < end) {
        // Counts of at most 255 bytes fit the narrow counters that the vector lanes hold.
        const size_t n = std::min<size_t>(static_cast<size_t>(end - p), 255);
        uint8_t bases = 0, ns = 0, letters = 0, others = 0, digits = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t c = static_cast<uint8_t>(p[i]);
            const uint8_t folded = c | 0x20;
            const uint8_t letter = static_cast<uint8_t>(folded - 'a') < 26 ? 1 : 0;
            const uint8_t space = (c == ' ' ? 1 : 0) | (static_cast<uint8_t>(c - '\t') < 5 ? 1 : 0);
            // A sum of four tests, not one test of a set, which would need a wide bit mask.
            bases += static_cast<uint8_t>(folded == 'a') + static_cast<uint8_t>(folded == 'c') +
                     static_cast<uint8_t>(folded == 'g') + static_cast<uint8_t>(folded == 't');
            ns += folded == 'n' ? 1 : 0;
            letters += letter;
            others += (letter | space) ^ 1;
            digits += static_cast<uint8_t>(c - '0') < 10 ? 1 : 0;
        }
        counts.bases += bases;
        counts.n += ns;
        counts.letters += letters;
        counts.other_bytes += others;
        counts.digits += digits;
        p += n;
    }
}

// True when all eight bytes of `word` are letters, either case: each byte folded to lower
// case lies in a..z when its high bit is clear and adding 0x1F sets that bit while adding
// 0x05 does not (no carry can cross bytes once the high bits are cleared).
inline bool EightLetters(uint64_t word) {
    constexpr uint64_t kEvery = 0x0101010101010101u;
    const uint64_t folded = word | (0x20 * kEvery);
    const uint64_t low = folded & (0x7F * kEvery);
    return ((low + 0x1F * kEvery) & ~(low + 0x05 * kEvery) & ~folded & (0x80 * kEvery)) ==
           0x80 * kEvery;
}

// Whether all `n` bytes at `p` are letters, either case: one test without a branch per byte,
// which the compiler does on vectors.
inline bool AllLetters(const char* p, size_t n) {
    uint8_t all = 1;
    for (size_t i = 0; i < n; ++i)
        all &= static_cast<uint8_t>((static_cast<uint8_t>(p[i]) | 0x20) - 'a') < 26;
    return all != 0;
}

// Copies the letters of [p, end) to `out` in lower case, at most `room` of them; returns the
// bytes of [p, end) taken. The copy writes every byte and moves on only over letters, which
// needs no branch per byte; `out` must have room for one byte more than `room`.
inline size_t CopyLettersLower(const char* p, const char* end, char* out, size_t room,
                               size_t& copied) {
    // Bytes looked at together, at most: a sequence line, or a piece of a long one.
    constexpr size_t kRun = 1024;
    size_t o = 0;
    const char* q = p;
    while (q < end && o < room) {
        // The bytes up to the next line feed, as many as there is room for. A sequence line
        // that holds letters only, bar a CR at its end, is copied at once, on vectors.
        const size_t span = std::min({static_cast<size_t>(end - q), room - o, kRun});
        const void* const line_feed = std::memchr(q, '\n', span);
        const size_t run =
            line_feed ? static_cast<size_t>(static_cast<const char*>(line_feed) - q) : span;
        const size_t letters = run > 0 && q[run - 1] == '\r' ? run - 1 : run;
        // Copied folded and tested in one pass; a line that held other bytes is copied again.
        uint8_t all = 1;
        for (size_t i = 0; i < letters; ++i) {
            const uint8_t folded = static_cast<uint8_t>(q[i]) | 0x20;
            out[o + i] = static_cast<char>(folded);
            all &= static_cast<uint8_t>(folded - 'a') < 26;
        }
        if (all != 0) {
            o += letters;
        } else {
            for (size_t i = 0; i < run; ++i) {
                const uint8_t folded = static_cast<uint8_t>(q[i]) | 0x20;
                out[o] = static_cast<char>(folded);
                o += static_cast<uint8_t>(folded - 'a') < 26;
            }
        }
        q += run;
        if (line_feed) ++q;
    }
    copied = o;
    return static_cast<size_t>(q - p);
}

}  // namespace records
