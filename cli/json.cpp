#include "cli/json.h"

#include <cstdio>

#include "input/utf8.h"

namespace cli {
namespace {

void AppendEscape(std::string& json, unsigned code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    json += escape;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (const size_t length = input::Utf8SequenceLength(text.substr(i)); length > 0) {
            json += text.substr(i, length);
            i += length;
            continue;
        }
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c == '\r') {
            json += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            AppendEscape(json, c);
        } else if (c < 0x80) {
            json += static_cast<char>(c);
        } else {
            // A byte outside well-formed UTF-8: the lone surrogate U+DC00 + byte, which a
            // reader maps back to the byte (Python's "surrogateescape" does exactly this).
            AppendEscape(json, 0xDC00 + c);
        }
        ++i;
    }
    json += '"';
    return json;
}

}  // namespace cli
