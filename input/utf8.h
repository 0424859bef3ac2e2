// Telling well-formed UTF-8 from other bytes, for the writers of messages and JSON.
#pragma once

#include <cstddef>
#include <string_view>

namespace input {

// Length (2 to 4) of the well-formed multi-byte UTF-8 sequence at the start of `text`, or 0:
// no overlong forms, no surrogates, nothing past U+10FFFF. Bytes below 0x80 give 0 too.
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace input
