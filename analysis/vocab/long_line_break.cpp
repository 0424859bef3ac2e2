#include "analysis/vocab/long_line_break.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <string>
#include <type_traits>

namespace analysis {

namespace {

// Boundaries this close to either end of the window are not taken: what lies beyond it (text
// before the window, text not read yet) could move them.
constexpr std::size_t kMargin = std::size_t{4} << 10;

void Check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

template <typename Char>
bool IsBlank(Char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Whether `c` continues a character begun before it.
bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool Continues(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

UText* Open(UText* text, const char* units, std::size_t n, UErrorCode& status) {
    return utext_openUTF8(text, units, static_cast<int64_t>(n), &status);
}
UText* Open(UText* text, const char16_t* units, std::size_t n, UErrorCode& status) {
    return utext_openUChars(text, units, static_cast<int64_t>(n), &status);
}

}  // namespace

LongWord::LongWord() : std::length_error("a word of more than 1 MiB") {}

LongLineBreak::~LongLineBreak() {
    if (words_) ubrk_close(words_);
    if (sentence_iterator_) ubrk_close(sentence_iterator_);
    utext_close(text_);
}

std::size_t LongLineBreak::Find(const char* line, std::size_t n) { return FindIn(line, n); }

std::size_t LongLineBreak::Find(const char16_t* line, std::size_t n) { return FindIn(line, n); }

template <typename Char>
std::size_t LongLineBreak::FindIn(const Char* line, std::size_t n) {
    std::size_t start = n - std::min(n, kLongestWord + 2 * kMargin);
    while (start < n && Continues(line[start])) ++start;
    const Char* window = line + start;
    const std::size_t size = n - start;
    const std::size_t floor = kMargin, limit = size - kMargin;
    UErrorCode status = U_ZERO_ERROR;
    text_ = Open(text_, window, size, status);
    Check(status, "cannot open the text");
    if (sentences_) {
        if (const std::size_t at = LastBoundary(sentence_iterator_, UBRK_SENTENCE, floor, limit))
            return start + at;
    }
    // After a blank and before an ASCII character no boundary rule joins the two sides or
    // looks across them: the words after the cut are the same with or without what precedes.
    for (std::size_t at = limit; at > floor; --at) {
        if (IsBlank(window[at - 1]) && static_cast<std::make_unsigned_t<Char>>(window[at]) < 0x80)
            return start + at;
    }
    if (const std::size_t at = LastBoundary(words_, UBRK_WORD, floor, limit)) return start + at;
    throw LongWord();
}

std::size_t LongLineBreak::LastBoundary(UBreakIterator*& iterator, int kind, std::size_t floor,
                                        std::size_t limit) {
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator) {
        iterator = ubrk_open(static_cast<UBreakIteratorType>(kind), "", nullptr, 0, &status);
        Check(status, "cannot make a break iterator");
    }
    ubrk_setUText(iterator, text_, &status);
    Check(status, "cannot segment the text");
    const int32_t at = ubrk_preceding(iterator, static_cast<int32_t>(limit + 1));
    return at != UBRK_DONE && static_cast<std::size_t>(at) > floor ? static_cast<std::size_t>(at)
                                                                   : 0;
}

}  // namespace analysis
