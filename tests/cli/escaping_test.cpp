// Names as quorvel-cli writes them: in JSON, where every byte must come back, and in
// messages, where no byte may reach the terminal as a control.
#include <gtest/gtest.h>

#include <string>

#include "cli/json.h"
#include "cli/messages.h"

namespace {

// One text with both of its written forms, so the two writers are tested on the same bytes.
struct EscapeCase {
    const char* what;
    std::string text;
    std::string json;     // JsonString(text)
    std::string message;  // Quoted(text)
};

const EscapeCase kCases[] = {
    {"plain", "ecolac.dna", R"("ecolac.dna")", "'ecolac.dna'"},
    {"empty", "", R"("")", "''"},
    {"quotes", "say \"hi\" it's", R"("say \"hi\" it's")", R"('say "hi" it\'s')"},
    {"backslash", "a\\b", R"("a\\b")", R"('a\\b')"},
    {"line ends and tab", "a\nb\rc\td", R"("a\nb\rc\td")", R"('a\nb\rc\td')"},
    {"escape sequence", "\x1b[31mred", R"("\u001b[31mred")", R"('\e[31mred')"},
    {"other controls", std::string("\0\x01\x7f", 3), R"("\u0000\u0001\u007f")",
     R"('\x00\x01\x7F')"},
    {"two-byte UTF-8", "caf\xc3\xa9", "\"caf\xc3\xa9\"", "'caf\xc3\xa9'"},
    {"three- and four-byte UTF-8", "\xe2\x82\xac\xf0\x9f\x98\x80",
     "\"\xe2\x82\xac\xf0\x9f\x98\x80\"", "'\xe2\x82\xac\xf0\x9f\x98\x80'"},
    {"Latin-1 bytes", "caf\xe9\xff", R"("caf\udce9\udcff")", R"('caf\xE9\xFF')"},
    {"cut-off sequence", "\xe2\x82", R"("\udce2\udc82")", R"('\xE2\x82')"},
    {"overlong slash", "\xc0\xaf", R"("\udcc0\udcaf")", R"('\xC0\xAF')"},
    {"encoded surrogate", "\xed\xa0\x80", R"("\udced\udca0\udc80")", R"('\xED\xA0\x80')"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")", R"('\xF4\x90\x80\x80')"},
    {"C1 control U+009B",
     "a\xc2\x9b"
     "b",
     "\"a\xc2\x9b"
     "b\"",
     R"('a\xC2\x9Bb')"},
};

TEST(JsonString, EscapesWhatJsonNeedsAndKeepsEveryByteRecoverable) {
    for (const EscapeCase& c : kCases) EXPECT_EQ(cli::JsonString(c.text), c.json) << c.what;
}

TEST(Quoted, ShowsNoControlByteAndNoBrokenUtf8) {
    // `what` names the failing row, since the texts themselves may hold unprintable bytes.
    for (const EscapeCase& c : kCases) EXPECT_EQ(cli::Quoted(c.text), c.message) << c.what;
    EXPECT_EQ(cli::Escaped("it's\n"), "it's\\n");  // Unquoted, a quote needs no escape.
}

}  // namespace
