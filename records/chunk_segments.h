// Splits lines of a GenBank or EMBL file, from a state given for their first line, into
// the pieces of records they hold, exactly as the record scanner and the filters decide them
// line by line: the sequence characters of each piece, moved to the front of the bytes, what
// they counted, where a record begins and what it is called, and the state after the last
// line. A reader on several threads splits chunks of a file with a guessed state and splits
// a chunk again when the chunk before ends in another one. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/format.h"
#include "records/sequence_bytes.h"

namespace records {

// Where the scanner stands at the start of a line, as far as the lines after it depend on.
struct LineState {
    bool has_opening = true;      // The record's LOCUS or ID line has been read.
    bool has_section = true;      // Its ORIGIN or SQ line has been read.
    bool after_sequence = false;  // GenBank: a line "//" closed its sequence lines.
    bool between = false;         // EMBL: a line "//" ended the record; blanks until the next.
    bool expect_group = false;    // GenBank: the line before ended in a position number.
    // Inside a line that a chunk's edge cuts, not at a line's start: the rest of the line is
    // sequence when `in_sequence_line` (GenBank: inside a base group or a position number
    // when `in_group` or `in_number`, before the line's first token when
    // `before_first_token`; `expect_group` then says what the next token is), else it is
    // passed over.
    bool in_line = false;
    bool in_sequence_line = false;
    bool in_group = false;
    bool in_number = false;
    bool before_first_token = false;
    friend bool operator==(const LineState&, const LineState&) = default;
};

// The sequence characters of a run of lines within one record, and what they counted.
struct Segment {
    bool opens = false;  // A record begins with it.
    std::string name;    // The name the record begins with; empty for the file's own name.
    // A name that one of its lines gives the record later on (EMBL: an ID line that is not its
    // first line); empty when none does.
    std::string later_name;
    std::size_t letters_begin = 0;  // Where its characters lie in the chunk's bytes.
    std::size_t letters_size = 0;
    int64_t characters = 0;
    int64_t bases = 0;
    SkipCounts skipped;
    bool has_section = true;  // The record's ORIGIN or SQ line has been read by its end.
};

// The state at the start of a GenBank or EMBL file.
LineState FileStartState(Format format);

// Splits the lines [p, end) of a `format` file (GenBank or EMBL) held at `data`, the first of
// them read in `state`, which ends as the state after the last one. The first and the last
// may be cut inside (state.in_line); `held`, at or after `end`, is where the bytes held end,
// so that a line cut at `end` is still told by its start. Moves the sequence characters to
// `out` on (at or before p), which ends after them. Appends to `segments`, whose last element
// continues the record open before p.
void SplitLines(Format format, char* data, std::size_t p, std::size_t end, std::size_t held,
                std::size_t& out, LineState& state, std::vector<Segment>& segments);

}  // namespace records
