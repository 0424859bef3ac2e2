// The little JSON that quorvel-cli writes: strings quoted and escaped so that any file name
// (control characters, quotes, bytes that are not UTF-8) stays valid JSON.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// `text` as a JSON string literal, quotes included. Well-formed UTF-8 is written as it is;
// quotes and backslashes are escaped, line feed, tab and carriage return as "\n", "\t",
// "\r" and other control bytes (below 0x20 and 0x7F) as "\u00XX". Each byte 0xXY that is
// not part of well-formed UTF-8 becomes "\udcXY", a lone low surrogate, so that a reader
// gets the exact bytes back (in Python: json.loads, then os.fsencode).
std::string JsonString(std::string_view text);

}  // namespace cli
