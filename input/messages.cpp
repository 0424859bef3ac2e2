#include "input/messages.h"

#include <cstdio>

#include "input/utf8.h"

namespace input {
namespace {

void AppendHex(std::string& out, unsigned char byte) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
}

std::string Escape(std::string_view text, bool quote) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (const std::size_t length = Utf8SequenceLength(text.substr(i)); length > 0) {
            // U+0080 to U+009F are control characters too (C1), which terminals may obey.
            const bool c1 = c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            for (std::size_t k = 0; k < length; ++k) {
                if (c1)
                    AppendHex(out, static_cast<unsigned char>(text[i + k]));
                else
                    out += text[i + k];
            }
            i += length;
            continue;
        }
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\'' && quote) {
            out += "\\'";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == 0x1B) {
            out += "\\e";
        } else if (c < 0x20 || c >= 0x7F) {
            AppendHex(out, c);
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

}  // namespace

std::string Escaped(std::string_view text) { return Escape(text, false); }

std::string Quoted(std::string_view text) { return "'" + Escape(text, true) + "'"; }

std::string FileMessage(std::string_view path, std::string_view reason) {
    std::string message = Escaped(path);
    message += ": ";
    message += reason;
    return message;
}

}  // namespace input
