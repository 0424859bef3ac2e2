#include "analysis/vocab/concordance.h"

#include <unicode/ubrk.h>
#include <unicode/uregex.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <algorithm>
#include <deque>

#include "analysis/vocab/long_line_break.h"
#include "analysis/vocab/vocab.h"
#include "analysis/vocab/vocab_decoder.h"

namespace analysis {

namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;

void Check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

bool IsWordStatus(int32_t status, bool numbers) {
    if (status >= UBRK_WORD_LETTER && status < UBRK_WORD_IDEO_LIMIT) return true;
    return numbers && status >= UBRK_WORD_NUMBER && status < UBRK_WORD_NUMBER_LIMIT;
}

bool IsBreak(char16_t c) { return c == '\n' || c == '\r'; }

// A word segment of the text, by its units [start, end) in the whole text, and its spelling.
struct Word {
    std::uint64_t start, end;
    std::string spelling;
};

// The text around the matches: decoded, held from `base` on, cut into words as it comes.
class Window {
  public:
    Window(const ConcordanceOptions& options, VocabSegmenter& segmenter)
        : options_(options), segmenter_(segmenter) {
        UErrorCode status = U_ZERO_ERROR;
        words_iterator_ = ubrk_open(UBRK_WORD, "", nullptr, 0, &status);
        Check(status, "cannot make the word break iterator");
    }
    ~Window() {
        ubrk_close(words_iterator_);
        utext_close(utext_);
    }

    std::u16string text;                // Units [base, base + text.size()).
    std::vector<std::int64_t> offsets;  // The byte of the file each unit starts at.
    std::uint64_t base = 0;
    std::deque<Word> words;       // Those of the units segmented, in order.
    std::uint64_t segmented = 0;  // The end of the units cut into words: after a line feed.

    std::uint64_t End() const { return base + text.size(); }
    char16_t At(std::uint64_t i) const { return text[i - base]; }

    // Cuts the units from `segmented` to just after the last line feed (or to the end, at
    // the end of the text) into words.
    void Segment(bool at_end) {
        std::uint64_t end = End();
        if (!at_end) {
            while (end > segmented && At(end - 1) != '\n') --end;
            // A line too long to wait for its end is cut inside.
            if (end <= segmented && End() - segmented >= LongLineBreak::kLongestLine)
                end = segmented + long_lines_.Find(text.data() + (segmented - base),
                                                   static_cast<std::size_t>(End() - segmented));
        }
        if (end <= segmented) return;
        const char16_t* from = text.data() + (segmented - base);
        const auto n = static_cast<std::size_t>(end - segmented);
        if (n > static_cast<std::size_t>(INT32_MAX))
            throw std::length_error("a line of more than 2^31 UTF-16 units");
        UErrorCode status = U_ZERO_ERROR;
        utext_ = utext_openUChars(utext_, from, static_cast<int64_t>(n), &status);
        Check(status, "cannot open the text");
        ubrk_setUText(words_iterator_, utext_, &status);
        Check(status, "cannot segment the text");
        int32_t start = ubrk_first(words_iterator_);
        for (int32_t stop = ubrk_next(words_iterator_); stop != UBRK_DONE;
             start = stop, stop = ubrk_next(words_iterator_)) {
            if (!IsWordStatus(ubrk_getRuleStatus(words_iterator_), options_.rules.numbers))
                continue;
            CheckWordLength(static_cast<std::size_t>(stop - start));
            words.push_back({segmented + static_cast<std::uint64_t>(start),
                             segmented + static_cast<std::uint64_t>(stop),
                             segmenter_.Spell(std::u16string(from + start, from + stop))});
        }
        segmented = end;
    }

    // Forgets the units before `keep`, when that frees enough to be worth a copy.
    void Forget(std::uint64_t keep) {
        if (keep <= base || keep - base < text.size() / 2) return;
        const auto drop = static_cast<std::size_t>(keep - base);
        text.erase(0, drop);
        offsets.erase(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(drop));
        base = keep;
        while (!words.empty() && words.front().start < base) words.pop_front();
    }

    // The units [from, to) as UTF-8, each line break (CR, LF or CR LF) one blank.
    std::string Shown(std::uint64_t from, std::uint64_t to) const {
        std::u16string shown;
        for (std::uint64_t i = from; i < to; ++i) {
            const char16_t c = At(i);
            if (c == '\r' && i + 1 < to && At(i + 1) == '\n') continue;
            shown.push_back(IsBreak(c) ? u' ' : c);
        }
        std::string utf8(shown.size() * 3, '\0');
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &length, shown.data(),
                           static_cast<int32_t>(shown.size()), 0xFFFD, nullptr, &status);
        Check(status, "cannot write the context as UTF-8");
        utf8.resize(static_cast<std::size_t>(length));
        return utf8;
    }

    // Where `count` characters before `at` start (a line break of CR LF is one), no further
    // back than the units held.
    std::uint64_t Back(std::uint64_t at, unsigned count) const {
        for (; count > 0 && at > base; --count) {
            --at;
            const char16_t c = At(at);
            if (at > base &&
                ((c == '\n' && At(at - 1) == '\r') || (U16_IS_TRAIL(c) && U16_IS_LEAD(At(at - 1)))))
                --at;
        }
        return at;
    }

    // Where `count` characters after `at` end, no further than `limit`.
    std::uint64_t Forward(std::uint64_t at, unsigned count, std::uint64_t limit) const {
        for (; count > 0 && at < limit; --count) {
            const char16_t c = At(at++);
            if (at < limit &&
                ((c == '\r' && At(at) == '\n') || (U16_IS_LEAD(c) && U16_IS_TRAIL(At(at)))))
                ++at;
        }
        return at;
    }

  private:
    const ConcordanceOptions& options_;
    VocabSegmenter& segmenter_;
    UBreakIterator* words_iterator_;
    UText* utext_ = nullptr;
    LongLineBreak long_lines_{false};
};

// Finds the matches of a window in the order of the text and makes their lines.
class Finder {
  public:
    Finder(const ConcordanceOptions& options, Window& window,
           const std::function<bool(ConcordanceLine&&)>& line)
        : options_(options), window_(window), line_(line) {
        if (options.pattern) {
            UErrorCode status = U_ZERO_ERROR;
            regex_ = uregex_clone(options.pattern->get(), &status);
            Check(status, "cannot use the regular expression");
        }
    }
    ~Finder() {
        if (regex_) uregex_close(regex_);
    }

    // Gives the lines of the matches that start in [done_, limit); the text held must reach
    // far enough past `limit` for their right contexts (or be the whole rest). False once
    // the caller wants no more.
    bool Find(std::uint64_t limit) {
        if (limit <= done_) return true;
        const Window& w = window_;
        if (!regex_) {
            for (; next_word_ < w.words.size() && w.words[next_word_].start < limit; ++next_word_) {
                const Word& word = w.words[next_word_];
                if (word.spelling != options_.node) continue;
                if (!Give(word.start, word.end)) return false;
            }
        } else {
            UErrorCode status = U_ZERO_ERROR;
            uregex_setText(regex_, w.text.data(), static_cast<int32_t>(w.text.size()), &status);
            uregex_useTransparentBounds(regex_, true, &status);
            uregex_useAnchoringBounds(regex_, false, &status);
            uregex_setRegion64(regex_, static_cast<int64_t>(done_ - w.base),
                               static_cast<int64_t>(w.text.size()), &status);
            Check(status, "cannot run the regular expression");
            while (uregex_findNext(regex_, &status)) {
                const std::uint64_t start = w.base + uregex_start64(regex_, 0, &status);
                const std::uint64_t end = w.base + uregex_end64(regex_, 0, &status);
                if (start >= limit) break;
                if (end == start) continue;
                if (!Give(start, end)) return false;
            }
            Check(status, "cannot run the regular expression");
        }
        while (next_word_ < w.words.size() && w.words[next_word_].start < limit) ++next_word_;
        done_ = limit;
        return true;
    }

    // Counts the line feeds before `at`, which no match to come starts before, so that the
    // window may forget them.
    void CountLines(std::uint64_t at) {
        for (; line_at_ < at; ++line_at_)
            if (window_.At(line_at_) == '\n') ++lines_;
    }

    std::uint64_t Done() const { return done_; }

    // Words before the first unit not yet searched that a later match may need to sort on.
    std::uint64_t HistoryStart() const {
        const Window& w = window_;
        std::uint64_t keep = w.Back(done_, options_.width + 2);
        std::size_t i = next_word_;
        for (unsigned k = 0; k < options_.sort_words && i > 0; ++k) --i;
        if (i < w.words.size()) keep = std::min(keep, w.words[i].start);
        return keep;
    }

    // The window forgot words before its base: those searched shift down.
    void WordsForgotten(std::size_t count) { next_word_ -= std::min(next_word_, count); }

  private:
    bool Give(std::uint64_t start, std::uint64_t end) {
        const Window& w = window_;
        ConcordanceLine line;
        CountLines(start);
        line.line = lines_ + 1;
        line.offset = static_cast<std::uint64_t>(w.offsets[start - w.base]);
        line.left = w.Shown(w.Back(start, options_.width), start);
        line.match = w.Shown(start, end);
        line.right = w.Shown(end, w.Forward(end, options_.width, w.End()));
        if (options_.sort_words > 0) {
            // The words wholly before the match, nearest first, and those wholly after it.
            auto after = std::lower_bound(
                w.words.begin(), w.words.end(), end,
                [](const Word& word, std::uint64_t at) { return word.start < at; });
            for (auto it = after;
                 it != w.words.end() && line.right_words.size() < options_.sort_words; ++it)
                line.right_words.push_back(it->spelling);
            auto before = std::lower_bound(
                w.words.begin(), w.words.end(), start,
                [](const Word& word, std::uint64_t at) { return word.start < at; });
            while (before != w.words.begin() && line.left_words.size() < options_.sort_words) {
                --before;
                if (before->end <= start) line.left_words.push_back(before->spelling);
            }
        }
        return line_(std::move(line));
    }

    const ConcordanceOptions& options_;
    Window& window_;
    const std::function<bool(ConcordanceLine&&)>& line_;
    URegularExpression* regex_ = nullptr;
    std::uint64_t done_ = 0;     // Matches that start before it are given.
    std::size_t next_word_ = 0;  // The first word of the window not yet looked at.
    std::uint64_t line_at_ = 0;  // Line feeds before it are counted in lines_.
    std::uint64_t lines_ = 0;
};

}  // namespace

ConcordancePattern::ConcordancePattern(const std::string& utf8) {
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    regex_ = uregex_openC(utf8.c_str(), 0, &where, &status);
    if (U_FAILURE(status)) {
        std::string message = u_errorName(status);
        if (where.offset >= 0) message += " at offset " + std::to_string(where.offset);
        throw BadPattern(message);
    }
}

ConcordancePattern::~ConcordancePattern() { uregex_close(regex_); }

std::uint64_t FindConcordance(input::Source& source, const ConcordanceOptions& options,
                              const std::function<bool(ConcordanceLine&&)>& line) {
    std::string bytes(kReadBytes, '\0');
    std::int64_t file_offset = 0;  // Of bytes[0] in the file.
    const auto read = [&]() -> std::size_t {
        const std::ptrdiff_t got = source.Read(bytes.data(), bytes.size());
        if (got < 0) throw VocabReadError(source.Error().empty() ? "read error" : source.Error());
        return static_cast<std::size_t>(got);
    };
    std::size_t got = read();
    std::size_t skip = 0;
    std::string encoding = options.encoding;
    if (encoding.empty()) {
        const DetectedEncoding detected = DetectEncoding(bytes.data(), got);
        encoding = detected.name;
        skip = detected.mark_bytes;
    }
    VocabDecoder decoder(encoding);
    VocabSegmenter segmenter(options.rules);
    Window window(options, segmenter);
    Finder finder(options, window, line);
    // Context and sort words need this much text past the matches searched.
    const std::size_t margin = 2 * std::size_t{options.width} + 4;
    const std::size_t piece = std::max<std::size_t>(options.piece_bytes, 1);
    std::vector<std::int32_t> offsets;
    bool at_end = got == 0;
    for (;;) {
        if (got > 0) {
            const std::size_t pending = decoder.PendingBytes();
            const std::int64_t pending_start =
                file_offset + skip - static_cast<std::int64_t>(pending);
            offsets.clear();
            const std::size_t before = window.text.size();
            decoder.Decode(bytes.data() + skip, got - skip, false, window.text, offsets);
            window.offsets.resize(window.text.size());
            // The converter counts offsets from the first byte it holds, that of a
            // character begun in the last read when there is one.
            for (std::size_t i = before; i < window.text.size(); ++i) {
                const std::int32_t at = offsets[i - before];
                window.offsets[i] = pending_start + std::max(at, 0);
            }
            file_offset += static_cast<std::int64_t>(got);
            skip = 0;
        }
        if (at_end) {
            // A character left unfinished by the last bytes becomes its substitute.
            offsets.clear();
            decoder.Decode(nullptr, 0, true, window.text, offsets);
            window.offsets.resize(window.text.size(), file_offset);
        }
        if (at_end || window.End() - window.segmented >= piece) window.Segment(at_end);
        // Search up to where enough text follows, on line feeds the segmentation cut at.
        std::uint64_t limit = at_end ? window.End() : window.segmented;
        if (!at_end) {
            limit = limit > margin ? limit - margin : 0;
            std::size_t after = 0;  // Words from the limit on.
            for (auto it = window.words.rbegin();
                 it != window.words.rend() && after < options.sort_words && it->start >= limit;
                 ++it)
                ++after;
            if (after < options.sort_words) {
                // Back to before the sort_words-th word from the end.
                const std::size_t n = window.words.size();
                limit = n >= options.sort_words
                            ? std::min(limit, window.words[n - options.sort_words].start)
                            : 0;
            }
        }
        if (!finder.Find(std::max(limit, finder.Done()))) break;
        if (at_end) break;
        const std::size_t words_before = window.words.size();
        const std::uint64_t base_before = window.base;
        const std::uint64_t keep = finder.HistoryStart();
        finder.CountLines(keep);
        window.Forget(keep);
        if (window.base != base_before) finder.WordsForgotten(words_before - window.words.size());
        got = read();
        at_end = got == 0;
    }
    return decoder.Replacements();
}

void SortConcordance(std::vector<ConcordanceLine>& lines,
                     const std::vector<ConcordanceSortKey>& keys) {
    const auto word = [](const ConcordanceLine& line, int position) -> const std::string* {
        const std::vector<std::string>& words = position < 0 ? line.left_words : line.right_words;
        const auto index = static_cast<std::size_t>(position < 0 ? -position : position) - 1;
        return index < words.size() ? &words[index] : nullptr;
    };
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const ConcordanceLine& a, const ConcordanceLine& b) {
                         for (const ConcordanceSortKey& key : keys) {
                             const std::string* x = word(a, key.position);
                             const std::string* y = word(b, key.position);
                             if (!x && !y) continue;
                             if (!x || !y) return x == nullptr;
                             if (*x != *y) return *x < *y;
                         }
                         return false;
                     });
}

}  // namespace analysis
