// Splits the sequence section of a file into base-group characters and position numbers, the
// way the sequence document's scans classify tokens. A token is a maximal run of bytes other
// than blank, tab, LF, CR, VT and FF, read whole whatever its length. A token whose first byte
// is 97 to 127 is a base group; any other token is a position number, and the token after a
// position number is a base group whatever its characters. In line mode the first token of a
// line that begins with a digit always opens a sequence line and is that line's number.
// Long groups arrive in pieces (one per buffer block) that continue the same token.
// No Qt; one thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "sequence/byte_stream.h"
#include "sequence/position_number.h"

class SectionReader {
  public:
    enum class Event { kEnd, kLine, kGroup };

    // Where the reader stands between two tokens (or inside a group), so a scan can resume.
    struct State {
        bool at_line_start = true;  // The next token is the first of its line.
        bool expect_group = false;  // The token before was a position number.
        bool in_group = false;      // The stream stands inside a base group.
    };

    // Reads from the current position of `stream`; `lines` selects line mode.
    void Reset(ByteStream* stream, bool lines, State state);

    // The next event: kGroup with `chars` (never empty), kLine with `number` (line mode),
    // or kEnd when the file has ended.
    Event Next();

    std::string_view chars;    // The group characters of the last kGroup.
    int64_t chars_offset = 0;  // File offset of chars[0].
    int64_t token_offset = 0;  // File offset of the first byte of that group's token.
    bool token_start = false;  // True when `chars` begins its token.
    int32_t number = 0;        // Value of the last position number read.

  private:
    ByteStream* stream_ = nullptr;
    bool lines_ = false;
    State state_;
    bool in_number_ = false;       // Inside a position number's token.
    bool number_is_line_ = false;  // That number opens a sequence line.
    bool group_begins_ = false;    // The next piece of the current group begins its token.
    PositionNumber parser_;
};
