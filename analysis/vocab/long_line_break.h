// Where a line too long to be held whole is cut, so that its pieces are counted as the whole
// line would be: at the last sentence boundary near its end (when sentences matter), else just
// after a blank there, else at the last boundary of ICU's word break iterator. Only a window
// of bounded size at the line's end is looked at, so memory and time stay the same however
// long the line. A word longer than kLongestWord is refused wherever it is: no language has
// one, and cutting it would count words the text does not hold. No Qt; one thread per object.
#pragma once

#include <cstddef>
#include <stdexcept>

struct UBreakIterator;
struct UText;

namespace analysis {

// Thrown for a word (a segment without a boundary) longer than LongLineBreak::kLongestWord.
class LongWord : public std::length_error {
  public:
    LongWord();
};

class LongLineBreak {
  public:
    // Units (bytes of UTF-8, UTF-16 units of decoded text) of the longest word counted.
    static constexpr std::size_t kLongestWord = std::size_t{1} << 20;
    // A line is cut once this many of its units are held without a line feed.
    static constexpr std::size_t kLongestLine = std::size_t{2} << 20;

    // With `sentences`, a cut falls between sentences wherever the window holds a boundary.
    explicit LongLineBreak(bool sentences) : sentences_(sentences) {}
    LongLineBreak(const LongLineBreak&) = delete;
    LongLineBreak& operator=(const LongLineBreak&) = delete;
    ~LongLineBreak();

    // Where to cut line[0, n), a line without a line feed of at least kLongestLine units
    // whose end may go on: 0 < place < n. Throws LongWord when the window at its end is one
    // segment. UTF-8 bytes (or those of a single-byte encoding that agrees with ASCII).
    std::size_t Find(const char* line, std::size_t n);
    // The same for UTF-16 units.
    std::size_t Find(const char16_t* line, std::size_t n);

  private:
    template <typename Char>
    std::size_t FindIn(const Char* line, std::size_t n);
    // The last boundary of `iterator` over text_ in (floor, limit]; 0 when there is none.
    std::size_t LastBoundary(UBreakIterator*& iterator, int kind, std::size_t floor,
                             std::size_t limit);

    const bool sentences_;
    UBreakIterator* words_ = nullptr;  // Opened at the first long line.
    UBreakIterator* sentence_iterator_ = nullptr;
    UText* text_ = nullptr;
};

// Throws LongWord when a word of `units` units is longer than LongLineBreak::kLongestWord.
inline void CheckWordLength(std::size_t units) {
    if (units > LongLineBreak::kLongestWord) throw LongWord();
}

}  // namespace analysis
