// The little JSON that quorvel-cli writes: strings quoted and escaped so that any file name
// (control characters, quotes, bytes that are not UTF-8) stays valid JSON.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// `text` as a JSON string literal, quotes included. Bytes that do not form UTF-8 are written
// as the code points of the same value (Latin-1), so the result is always valid.
std::string JsonString(std::string_view text);

}  // namespace cli
