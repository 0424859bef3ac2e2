// The base groups of a sequence line of the usual GenBank layout counted in one pass: the
// tokens after the line's number, when each of them begins like a base group, are all
// groups, so their characters are simply the line's bytes other than blanks. Found with AVX2
// where the processor has it (64 bytes at a time over runs of lines that hold only a/c/g/t,
// blanks and their numbers, 32 at a time line by line elsewhere), and byte by byte otherwise,
// with the same results to the last bit. No Qt.
#pragma once

#include "records/sequence_bytes.h"

namespace records {

// Where the first token after the number of the line at `line` begins, when the line opens
// like one of the usual layout (blanks, a number of digits, a blank, then a token) before
// `end`; null otherwise.
const char* UsualLineGroups(const char* line, const char* end);

// Whether every token of [groups, end) but the one that begins at `groups` begins like a base
// group; if so, adds the bytes of [groups, end) to `counts` as CountLetters does, else leaves
// `counts` as it was. [line, end) is the whole line, its line feed last, and `groups` a byte
// of it that follows a blank; nothing outside [line, end) is read.
bool CountUsualGroups(const char* line, const char* groups, const char* end, LetterCounts& counts);

// Counts the lines from `p` on, each as CountUsualGroups does, while they are whole lines of
// the usual layout (blanks, a number of digits, a blank, then tokens that each begin like a
// base group) that end before `end`; returns where the first other line begins, or `end`.
// Nothing outside [p, end) is read.
const char* CountUsualLines(const char* p, const char* end, LetterCounts& counts);

// Whether the 32-byte path is taken; tests turn it off to compare it with the byte path.
bool GroupLineVectorised();
void SetGroupLineVectorised(bool on);

}  // namespace records
