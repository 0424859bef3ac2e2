// The GenBank layout of a record's letters, the form in which the sequence document reads a
// FASTA, EMBL or bare record: "ORIGIN", then lines of 60 lower-case letters in groups of 10,
// each line led by the position of its first letter right-aligned in 9 columns (wider past
// 999,999,999) and each group by one blank, then a line "//". Where every line and byte of
// the layout lies follows from the letter count alone, so a source can produce any part of it
// on demand. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace records::genbank_layout {

inline constexpr std::string_view kHeader = "ORIGIN\n";
inline constexpr std::string_view kTrailer = "//\n";
inline constexpr int64_t kLettersPerLine = 60;

// Sequence lines of `letters` letters.
int64_t LineCount(int64_t letters);
// Offset of sequence line `line` (0-based; LineCount gives the trailer's offset).
int64_t LineStart(int64_t line, int64_t letters);
// Bytes of the whole layout.
int64_t Size(int64_t letters);
// The sequence line that holds byte `offset` (which lies past the header, before the trailer).
int64_t LineOf(int64_t offset, int64_t letters);

// Appends the sequence lines that hold `count` letters, the first of them letter
// `first_letter` (a multiple of 60) of the record. `count` is a multiple of 60 except for the
// record's last line. The letters are copied as they are: the caller gives them lower case.
void AppendLines(const char* letters, int64_t count, int64_t first_letter, std::string& out);
// The same lines written to `out`, which has room for them; returns the end of what it wrote.
char* WriteLines(const char* letters, int64_t count, int64_t first_letter, char* out);

}  // namespace records::genbank_layout
