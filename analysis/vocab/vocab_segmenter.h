// The words of a piece of text: its word segments by the default word boundaries of Unicode
// (ICU's word break iterator), kept when ICU gives the segment a letter, kana or ideograph
// status (and, when asked, a number status), each spelt in NFC and then, unless told not
// to, case-folded in full. The same spelling serves the stop-word lists. No Qt; one thread
// per segmenter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/vocab/vocab_decoder.h"
#include "analysis/vocab/vocab_letters.h"
#include "analysis/vocab/vocab_tokens.h"
#include "analysis/vocab/vocab_word_queue.h"
#include "analysis/vocab/vocab_word_table.h"

struct UBreakIterator;
struct UNormalizer2;
struct UText;

namespace analysis {

// Which segments count as words and how they are spelt.
struct WordRules {
    bool numbers = false;  // Number segments count too.
    bool fold = true;      // Full case folding after NFC.
};

// A set of normalised words that are not counted.
using StopWordSet = std::unordered_set<std::string>;

// The words of one piece of text, counted: `table` holds each word with its count and the
// ordinal (0-based, among the kept words of the piece) of its first occurrence.
struct PieceCounts {
    VocabWordTable table{64};  // Grows with the words of the piece.
    std::uint64_t kept = 0;     // Words counted.
    std::uint64_t stopped = 0;  // Words left out as stop words.
};

class VocabSegmenter {
  public:
    explicit VocabSegmenter(WordRules rules);
    VocabSegmenter(const VocabSegmenter&) = delete;
    VocabSegmenter& operator=(const VocabSegmenter&) = delete;
    ~VocabSegmenter();

    // Adds the words of text[0, n) to `counts`, leaving out those in `stop_words` (when
    // given). The piece must begin and end where words may begin and end: the start or end
    // of the text, or just after a line feed. Throws std::length_error for a piece of more
    // than 2^31 units, which the break iterator cannot address.
    void Count(const char16_t* text, std::size_t n, const StopWordSet* stop_words,
               PieceCounts& counts);

    // The same for the UTF-8 text bytes[0, n), decoded by `decoder` (a UTF-8 one) where it is
    // not plain words. Between separators (ASCII white space, hyphens, double quotes), and
    // perhaps ended by one full stop or comma, runs of letters (VocabLetters) joined by
    // apostrophes are one letter segment, and a run of ASCII digits one number segment: they
    // are counted without the break iterator, each already in NFC and folded letter by
    // letter. No boundary rule looks across those separators, so the text between such words
    // is segmented on its own, stretch by stretch, with the words in the order of the text.
    void CountUtf8(const char* bytes, std::size_t n, VocabDecoder& decoder,
                   const StopWordSet* stop_words, PieceCounts& counts);

    // The words of the UTF-8 text bytes[0, n), found as CountUtf8 finds them, in the order of
    // the text and each with the byte it starts at, appended to `tokens`; the stop words of
    // `stop_words` are among them, marked as left out.
    void TokensUtf8(const char* bytes, std::size_t n, VocabDecoder& decoder,
                    const StopWordSet* stop_words, VocabTokens& tokens);
    // The same for text[0, n) as Count finds them, each with the unit it starts at.
    void Tokens(const char16_t* text, std::size_t n, const StopWordSet* stop_words,
                VocabTokens& tokens);

    // The words of the UTF-8 text bytes[0, n), found as TokensUtf8 finds them, appended to
    // `ids` as their ids in `dictionary` (new words added to it).
    void WordIdsUtf8(const char* bytes, std::size_t n, VocabDecoder& decoder,
                     const StopWordSet* stop_words, VocabWordTable& dictionary, VocabWordIds& ids);
    // The same for text[0, n) as Tokens finds them.
    void WordIds(const char16_t* text, std::size_t n, const StopWordSet* stop_words,
                 VocabWordTable& dictionary, VocabWordIds& ids);

    // `word` in the spelling words are counted under, as UTF-8.
    std::string Spell(const std::u16string& word);

  private:
    // Writes the spelling of text[0, n) into spelling_.
    void SpellInto(const char16_t* text, std::size_t n);
    // The stop words of `stop_words` as a table (null for none), made once for each set.
    const VocabWordTable* StopTable(const StopWordSet* stop_words);
    // The word segments below go to `out`, a sink of the words found (Short, Long) and of
    // the stop words left out (Stopped), each told where the word starts: `at` plus its
    // place in the text given.

    // Gives spelling_ as a word, or as a stop word of `stop` (when not null).
    template <typename Out>
    void OutSpelling(const VocabWordTable* stop, std::uint64_t at, Out& out);
    // Gives the word of the ASCII letters run[0, n) (or digits, or letters joined by
    // apostrophes); `end` is the end of the text they are in.
    template <typename Out>
    void QueueAsciiRun(const char* run, std::size_t n, const char* end, std::uint64_t at,
                       const VocabWordTable* stop, Out& out);
    // The same for a run[0, n) of letters some of which are beyond ASCII.
    template <typename Out>
    void QueueWideRun(const char* run, std::size_t n, std::uint64_t at, const VocabWordTable* stop,
                      Out& out);
    // The words of UTF-8 bytes[0, n): the quick way where it can, the break iterator elsewhere.
    template <typename Out>
    void SegmentUtf8(const char* bytes, std::size_t n, VocabDecoder& decoder,
                     const VocabWordTable* stop, Out& out);
    // The words of bytes[0, n) through the break iterator.
    template <typename Out>
    void SegmentStretch(const char* bytes, std::size_t n, std::uint64_t at, VocabDecoder& decoder,
                        const VocabWordTable* stop, Out& out);
    // The words of text[0, n) through the break iterator; a word at unit i starts at
    // offsets[i] when `offsets` is given, at i otherwise.
    template <typename Out>
    void SegmentText(const char16_t* text, std::size_t n, const std::int32_t* offsets,
                     std::uint64_t at, const VocabWordTable* stop, Out& out);

    WordRules rules_;
    const VocabLetters& letters_;
    const StopWordSet* stop_words_ = nullptr;  // The set stop_table_ holds.
    VocabWordTable stop_table_{64};  // Grows with the stop words.
    UBreakIterator* words_;
    UText* text_ = nullptr;
    const UNormalizer2* nfc_;
    std::u16string normal_;  // Working buffers, kept between words.
    std::u16string folded_;
    std::string spelling_;
    std::u16string stretch_;
    std::vector<std::int32_t> stretch_offsets_;
};

}  // namespace analysis
