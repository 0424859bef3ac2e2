#include "analysis/vocab/vocab_segmenter.h"

#include <unicode/ubrk.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "analysis/vocab/long_line_break.h"

namespace analysis {

namespace {

void Check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// How the fast path sees a byte of UTF-8 text around a word. Separators are characters no
// boundary rule joins to a letter (VocabLetters) or digit beside them, nor looks across from
// one: white space, the hyphen and the double quote (whose rules join Hebrew letters only,
// which are no VocabLetters). Every other run of characters is taken from one separator to
// the next.
enum ByteClass : unsigned char { kOtherByte, kSeparatorByte, kStopByte };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (const char c : {' ', '\t', '\r', '\n', '-', '"'})
        classes[static_cast<unsigned char>(c)] = kSeparatorByte;
    classes['.'] = classes[','] = kStopByte;
    return classes;
}();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

ByteClass ClassOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

bool IsWordStatus(int32_t status, bool numbers) {
    if (status >= UBRK_WORD_LETTER && status < UBRK_WORD_IDEO_LIMIT) return true;
    return numbers && status >= UBRK_WORD_NUMBER && status < UBRK_WORD_NUMBER_LIMIT;
}

// Calls `transform(dest, capacity, &status)` into `out`, growing it once if it was short.
template <typename Transform>
void IntoBuffer(std::u16string& out, int32_t at_least, Transform transform) {
    if (out.size() < static_cast<std::size_t>(at_least)) out.resize(at_least);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = transform(out.data(), static_cast<int32_t>(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(length);
        status = U_ZERO_ERROR;
        length = transform(out.data(), length, &status);
    }
    Check(status, "cannot normalise a word");
    out.resize(length);
}

// Counts the words it is given into a piece's counts, through a queue that fetches each
// word's slot ahead of its probe.
class CountingOut {
  public:
    static constexpr bool kPositions = false;  // Where a word stands is not needed.
    explicit CountingOut(PieceCounts& counts)
        : counts_(counts), queue_(counts.table, counts.kept) {}
    ~CountingOut() { queue_.Flush(); }

    void Short(const VocabWordTable::Head& head, std::size_t length, std::uint64_t hash,
               std::uint64_t) {
        queue_.PushShort(head, length, hash);
    }
    void Long(std::string_view word, std::uint64_t hash, std::uint64_t) { queue_.Push(word, hash); }
    void Stopped(std::uint64_t) { ++counts_.stopped; }

  private:
    PieceCounts& counts_;
    VocabWordQueue queue_;
};

// Records the words it is given, stop words included, in their order with their places.
class TokenOut {
  public:
    static constexpr bool kPositions = true;
    explicit TokenOut(VocabTokens& tokens) : tokens_(tokens) {}

    void Short(const VocabWordTable::Head& head, std::size_t length, std::uint64_t,
               std::uint64_t at) {
        char bytes[VocabWordTable::kShortWord];
        for (std::size_t i = 0; i < VocabWordTable::kHeadWords; ++i) {
            std::uint64_t word = head[i];
            for (std::size_t b = 0; b < 8; ++b, word >>= 8)
                bytes[8 * i + b] = static_cast<char>(word);
        }
        tokens_.Add(std::string_view(bytes, length), at);
    }
    void Long(std::string_view word, std::uint64_t, std::uint64_t at) { tokens_.Add(word, at); }
    void Stopped(std::uint64_t at) { tokens_.AddStopped(at); }

  private:
    VocabTokens& tokens_;
};

// Gives the words it is given as their ids in a dictionary, stop words included, in their
// order with their places.
class IdOut {
  public:
    static constexpr bool kPositions = true;
    IdOut(VocabWordTable& dictionary, VocabWordIds& ids) : dictionary_(dictionary), ids_(ids) {}

    void Short(const VocabWordTable::Head& head, std::size_t length, std::uint64_t hash,
               std::uint64_t at) {
        Push(dictionary_.InternShort(head, length, hash), at);
    }
    void Long(std::string_view word, std::uint64_t hash, std::uint64_t at) {
        Push(dictionary_.Intern(word, hash), at);
    }
    void Stopped(std::uint64_t at) { Push(VocabWordIds::kStopped, at); }

  private:
    void Push(std::uint32_t id, std::uint64_t at) {
        ids_.ids.push_back(id);
        ids_.at.push_back(at);
    }
    VocabWordTable& dictionary_;
    VocabWordIds& ids_;
};

}  // namespace

VocabSegmenter::VocabSegmenter(WordRules rules) : rules_(rules), letters_(VocabLetters::Get()) {
    UErrorCode status = U_ZERO_ERROR;
    words_ = ubrk_open(UBRK_WORD, "", nullptr, 0, &status);
    Check(status, "cannot make the word break iterator");
    nfc_ = unorm2_getNFCInstance(&status);
    Check(status, "cannot load the NFC normaliser");
}

VocabSegmenter::~VocabSegmenter() {
    ubrk_close(words_);
    utext_close(text_);
}

void VocabSegmenter::SpellInto(const char16_t* text, std::size_t n) {
    spelling_.clear();
    bool ascii = true;
    for (std::size_t i = 0; i < n; ++i) ascii &= text[i] < 0x80;
    if (ascii) {
        // NFC leaves ASCII alone and its case folding is plain lower-casing.
        spelling_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            char c = static_cast<char>(text[i]);
            if (rules_.fold && c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
            spelling_[i] = c;
        }
        return;
    }
    const auto length = static_cast<int32_t>(n);
    UErrorCode status = U_ZERO_ERROR;
    const UChar* normal = text;
    int32_t normal_length = length;
    if (!unorm2_isNormalized(nfc_, text, length, &status)) {
        normal_.resize(n);  // Composition never lengthens by much; IntoBuffer grows if needed.
        IntoBuffer(normal_, length + 8, [&](UChar* dest, int32_t capacity, UErrorCode* error) {
            return unorm2_normalize(nfc_, text, length, dest, capacity, error);
        });
        normal = normal_.data();
        normal_length = static_cast<int32_t>(normal_.size());
    }
    Check(status, "cannot check a word's normal form");
    if (rules_.fold) {
        // Full folding can lengthen a word ("ß" becomes "ss"), up to three units a unit.
        IntoBuffer(folded_, normal_length * 3 + 8,
                   [&](UChar* dest, int32_t capacity, UErrorCode* error) {
                       return u_strFoldCase(dest, capacity, normal, normal_length,
                                            U_FOLD_CASE_DEFAULT, error);
                   });
        normal = folded_.data();
        normal_length = static_cast<int32_t>(folded_.size());
    }
    int32_t bytes = 0;
    status = U_ZERO_ERROR;
    spelling_.resize(static_cast<std::size_t>(normal_length) * 3);
    u_strToUTF8(spelling_.data(), static_cast<int32_t>(spelling_.size()), &bytes, normal,
                normal_length, &status);
    Check(status, "cannot write a word as UTF-8");
    spelling_.resize(bytes);
}

std::string VocabSegmenter::Spell(const std::u16string& word) {
    SpellInto(word.data(), word.size());
    return spelling_;
}

const VocabWordTable* VocabSegmenter::StopTable(const StopWordSet* stop_words) {
    if (stop_words == nullptr) return nullptr;
    if (stop_words != stop_words_) {
        stop_table_.Clear();
        for (const std::string& word : *stop_words) stop_table_.Add(word, 1, 0);
        stop_words_ = stop_words;
    }
    return &stop_table_;
}

template <typename Out>
void VocabSegmenter::OutSpelling(const VocabWordTable* stop, std::uint64_t at, Out& out) {
    const std::uint64_t hash = VocabWordTable::Hash(spelling_);
    if (stop != nullptr && stop->Contains(spelling_, hash)) {
        out.Stopped(at);
        return;
    }
    out.Long(spelling_, hash, at);
}

template <typename Out>
void VocabSegmenter::SegmentStretch(const char* bytes, std::size_t n, std::uint64_t at,
                                    VocabDecoder& decoder, const VocabWordTable* stop, Out& out) {
    stretch_.clear();
    bool ascii = true;
    for (std::size_t i = 0; i < n; ++i) ascii &= static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii) {
        // ASCII bytes are their own UTF-16 units and never ill-formed.
        stretch_.assign(bytes, bytes + n);
        SegmentText(stretch_.data(), stretch_.size(), nullptr, at, stop, out);
    } else if constexpr (Out::kPositions) {
        stretch_offsets_.clear();
        decoder.Decode(bytes, n, true, stretch_, stretch_offsets_);
        SegmentText(stretch_.data(), stretch_.size(), stretch_offsets_.data(), at, stop, out);
    } else {
        decoder.Decode(bytes, n, true, stretch_);
        SegmentText(stretch_.data(), stretch_.size(), nullptr, at, stop, out);
    }
}

template <typename Out>
void VocabSegmenter::QueueAsciiRun(const char* run, std::size_t n, const char* end,
                                   std::uint64_t at, const VocabWordTable* stop, Out& out) {
    constexpr std::size_t kShort = VocabWordTable::kShortWord;
    if (n <= kShort && end - run >= static_cast<std::ptrdiff_t>(kShort)) {
        // The word's bytes straight from the text, the bytes past it masked off; every byte
        // is a letter, an apostrophe or a digit, so setting 0x20 in each lower-cases it.
        VocabWordTable::Head head{};
        for (std::size_t i = 0; i < VocabWordTable::kHeadWords && 8 * i < n; ++i) {
            const std::size_t left = n - 8 * i;
            const std::uint64_t mask =
                left >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * left)) - 1;
            head[i] = LoadLittle(run + 8 * i) & mask;
            if (rules_.fold) head[i] |= 0x2020202020202020ULL & mask;
        }
        const std::uint64_t hash = VocabWordTable::HashOfHead(head, n);
        if (stop != nullptr && stop->ContainsShort(head, n, hash)) {
            out.Stopped(at);
            return;
        }
        out.Short(head, n, hash, at);
        return;
    }
    spelling_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        char c = run[i];
        if (rules_.fold && c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        spelling_[i] = c;
    }
    OutSpelling(stop, at, out);
}

template <typename Out>
void VocabSegmenter::QueueWideRun(const char* run, std::size_t n, std::uint64_t at,
                                  const VocabWordTable* stop, Out& out) {
    std::string_view word(run, n);
    if (rules_.fold) {
        // A letter of two bytes folds to at most six, written seven bytes at a time.
        spelling_.resize(3 * n + 8);
        char* out = spelling_.data();
        for (const char* at = run; at < run + n;) {
            const char c = *at;
            if (static_cast<unsigned char>(c) < 0x80) {
                *out++ = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
                ++at;
            } else {
                out += letters_.Fold(at, out);
                at += 2;
            }
        }
        spelling_.resize(static_cast<std::size_t>(out - spelling_.data()));
        word = spelling_;
    }
    if (word.size() <= VocabWordTable::kShortWord) {
        const VocabWordTable::Head head = VocabWordTable::HeadOf(word);
        const std::uint64_t hash = VocabWordTable::HashOfHead(head, word.size());
        if (stop != nullptr && stop->ContainsShort(head, word.size(), hash)) {
            out.Stopped(at);
            return;
        }
        out.Short(head, word.size(), hash, at);
        return;
    }
    const std::uint64_t hash = VocabWordTable::Hash(word);
    if (stop != nullptr && stop->Contains(word, hash)) {
        out.Stopped(at);
        return;
    }
    out.Long(word, hash, at);
}

void VocabSegmenter::CountUtf8(const char* bytes, std::size_t n, VocabDecoder& decoder,
                               const StopWordSet* stop_words, PieceCounts& counts) {
    CountingOut out(counts);
    SegmentUtf8(bytes, n, decoder, StopTable(stop_words), out);
}

void VocabSegmenter::TokensUtf8(const char* bytes, std::size_t n, VocabDecoder& decoder,
                                const StopWordSet* stop_words, VocabTokens& tokens) {
    TokenOut out(tokens);
    SegmentUtf8(bytes, n, decoder, StopTable(stop_words), out);
}

void VocabSegmenter::WordIdsUtf8(const char* bytes, std::size_t n, VocabDecoder& decoder,
                                 const StopWordSet* stop_words, VocabWordTable& dictionary,
                                 VocabWordIds& ids) {
    IdOut out(dictionary, ids);
    SegmentUtf8(bytes, n, decoder, StopTable(stop_words), out);
}

void VocabSegmenter::WordIds(const char16_t* text, std::size_t n, const StopWordSet* stop_words,
                             VocabWordTable& dictionary, VocabWordIds& ids) {
    IdOut out(dictionary, ids);
    SegmentText(text, n, nullptr, 0, StopTable(stop_words), out);
}

template <typename Out>
void VocabSegmenter::SegmentUtf8(const char* bytes, std::size_t n, VocabDecoder& decoder,
                                 const VocabWordTable* stop, Out& out) {
    const char* const end = bytes + n;
    const char* at = bytes;
    const char* stretch = bytes;    // Where the text not yet counted begins.
    bool stretch_has_more = false;  // Whether it holds more than separators.
    while (at < end) {
        while (at < end && ClassOf(*at) == kSeparatorByte) ++at;
        if (at == end) break;
        const char* const run = at;
        bool wide = false;
        at = letters_.Scan(at, end, wide);
        // An apostrophe between letters joins them into one word ("don't", "l'été").
        while (at != run && end - at >= 2 && *at == '\'') {
            const char* const after = letters_.Scan(at + 1, end, wide);
            if (after == at + 1) break;
            at = after;
        }
        // Digits alone are one number.
        const bool number = at == run;
        if (number) {
            while (at < end && IsDigit(*at)) ++at;
        }
        const char* const word_end = at;
        // A full stop or comma joins letters, or digits, only when more of them follow it.
        if (at != end && at != run && ClassOf(*at) == kStopByte) ++at;
        if (at == run || (at != end && ClassOf(*at) != kSeparatorByte)) {
            // Not one word alone: it is left to the break iterator.
            stretch_has_more = true;
            while (at < end && ClassOf(*at) != kSeparatorByte) ++at;
            continue;
        }
        if (stretch_has_more) {
            SegmentStretch(stretch, static_cast<std::size_t>(run - stretch),
                           static_cast<std::uint64_t>(stretch - bytes), decoder, stop, out);
            stretch_has_more = false;
        }
        const auto length = static_cast<std::size_t>(word_end - run);
        CheckWordLength(length);
        const auto word_at = static_cast<std::uint64_t>(run - bytes);
        if (wide) {
            QueueWideRun(run, length, word_at, stop, out);
        } else if (!number || rules_.numbers) {
            QueueAsciiRun(run, length, end, word_at, stop, out);
        }
        stretch = at;
    }
    if (stretch_has_more)
        SegmentStretch(stretch, static_cast<std::size_t>(end - stretch),
                       static_cast<std::uint64_t>(stretch - bytes), decoder, stop, out);
}

void VocabSegmenter::Count(const char16_t* text, std::size_t n, const StopWordSet* stop_words,
                           PieceCounts& counts) {
    CountingOut out(counts);
    SegmentText(text, n, nullptr, 0, StopTable(stop_words), out);
}

void VocabSegmenter::Tokens(const char16_t* text, std::size_t n, const StopWordSet* stop_words,
                            VocabTokens& tokens) {
    TokenOut out(tokens);
    SegmentText(text, n, nullptr, 0, StopTable(stop_words), out);
}

template <typename Out>
void VocabSegmenter::SegmentText(const char16_t* text, std::size_t n, const std::int32_t* offsets,
                                 std::uint64_t at, const VocabWordTable* stop, Out& out) {
    // The break iterator gives its boundaries as 32-bit offsets.
    if (n > static_cast<std::size_t>(INT32_MAX))
        throw std::length_error("a line of more than 2^31 UTF-16 units");
    UErrorCode status = U_ZERO_ERROR;
    text_ = utext_openUChars(text_, text, static_cast<int64_t>(n), &status);
    Check(status, "cannot open the text");
    ubrk_setUText(words_, text_, &status);
    Check(status, "cannot segment the text");
    int32_t start = ubrk_first(words_);
    for (int32_t end = ubrk_next(words_); end != UBRK_DONE; start = end, end = ubrk_next(words_)) {
        if (!IsWordStatus(ubrk_getRuleStatus(words_), rules_.numbers)) continue;
        CheckWordLength(static_cast<std::size_t>(end - start));
        SpellInto(text + start, static_cast<std::size_t>(end - start));
        OutSpelling(stop, at + static_cast<std::uint64_t>(offsets ? offsets[start] : start), out);
    }
}

}  // namespace analysis
