// The group characters of one sequence line taken at once: the tokens that follow a line's
// number, when each of them begins like a base group, are all base groups, so the line's
// group characters are simply its bytes other than blanks. These functions find and count
// them 32 bytes at a time with AVX2 where the processor has it (and BMI2; for words of one to
// six bases), and byte by byte otherwise, with the same results to the last bit. No Qt.
#pragma once

#include <array>
#include <cstdint>

namespace line_scan {

// The first line feed in [p, end) when every token before it but the one that begins at p
// begins like a base group (a byte of 97 to 127, or A to Z); null when there is no line feed
// or some token does not. Reads nothing outside [p, end).
const char* GroupsLineEnd(const char* p, const char* end);

struct Counts {
    int64_t chars = 0;                 // Bytes other than blanks.
    std::array<int64_t, 4> by_code{};  // The bases among them, by code (a 0, g 1, c 2, t 3).
    int64_t Bases() const { return by_code[0] + by_code[1] + by_code[2] + by_code[3]; }
};
// The group characters of [p, end), which holds no line feed.
Counts CountCharacters(const char* p, const char* end);
// The bases among the group characters of [p, end), which holds no line feed.
int64_t CountBases(const char* p, const char* end);
// The walk's level change over `counts`, by character class as char_class numbers them.
inline int64_t LevelChange(const Counts& counts, const std::array<int8_t, 8>& steps) {
    return steps[0] * counts.by_code[0] + steps[1] * counts.by_code[1] +
           steps[2] * counts.by_code[2] + steps[3] * counts.by_code[3] +
           steps[4] * (counts.chars - counts.Bases());
}

// A tiling of bases into words of `word_bits` / 2 bases, first base lowest.
struct Tiling {
    unsigned word_bits = 6;
    unsigned code = 0;    // The word so far.
    unsigned bits = 0;    // Two bits per base taken; below word_bits.
    unsigned lane = 0;    // The counter lane of the next word, 0 to 3.
    int64_t skipped = 0;  // Characters other than bases met.
};
// Tiles on with the bases of the group characters of [p, end), which holds no line feed:
// each complete word adds 1 to counts[code * 4 + lane], the lane turning 0, 1, 2, 3; other
// characters fill no position and are counted in `skipped`.
void TileWords(const char* p, const char* end, int64_t* counts, Tiling& tiling);
// GroupsLineEnd(p, end) and, when it finds the line feed, TileWords up to it, in one pass
// over the line: the line feed, or null with nothing taken.
const char* TileLine(const char* p, const char* end, int64_t* counts, Tiling& tiling);
// TileLine for words of `word_bits`, its path chosen once, now, rather than at every line.
using LineTiler = const char* (*)(const char* p, const char* end, int64_t* counts, Tiling& tiling);
LineTiler LineTilerFor(unsigned word_bits);

// Whether the 32-byte path is taken; tests turn it off to compare it with the byte path.
bool Vectorised();
void SetVectorised(bool on);

}  // namespace line_scan
