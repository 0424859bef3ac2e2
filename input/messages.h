// How names and arguments appear in the messages of quorvel-cli (on standard error) and of
// the Python module (in its exceptions): a file name may hold any byte, and a crafted one
// must not be able to move the cursor, rewrite the line or change the terminal's settings.
#pragma once

#include <string>
#include <string_view>

namespace input {

// `text` safe to print on a terminal: well-formed UTF-8 stays as it is; a backslash becomes
// "\\"; tab, line feed, carriage return and ESC become "\t", "\n", "\r", "\e"; every other
// control byte (below 0x20, 0x7F, and the two bytes of U+0080 to U+009F) and every byte that
// is not part of well-formed UTF-8 becomes "\xHH".
std::string Escaped(std::string_view text);

// Escaped(text) between single quotes, with a quote in it written "\'".
std::string Quoted(std::string_view text);

// The one form of every failure that concerns a file: "FILE: REASON", the name escaped.
// `reason` is written as given (the caller escapes names it holds).
std::string FileMessage(std::string_view path, std::string_view reason);

}  // namespace input
