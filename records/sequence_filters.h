// Takes the sequence characters out of a record's sequence lines, piece by piece as the
// scanner hands them on, and counts what they were. No Qt; one thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "records/group_line.h"
#include "records/sequence_bytes.h"

namespace records {

// FASTA, EMBL and bare sequence lines: the letters are the sequence; blanks and line ends
// are layout; anything else is dropped and counted, except the digits of EMBL lines, which
// are the lines' position numbers.
class LetterFilter {
  public:
    explicit LetterFilter(bool digits_are_numbers) : digits_are_numbers_(digits_are_numbers) {}

    // Calls emit(const char* run, size_t n) for each run of letters in [p, end), in order.
    template <class Emit>
    void Run(const char* p, const char* end, Emit&& emit) {
        const char* run = p;
        for (; p < end; ++p) {
            const uint8_t cls = ByteClassOf(*p);
            if (cls <= kOtherLetter) {
                ++counts_[cls];
                if (cls == kOtherLetter) CountOtherLetters(p, p + 1, others_);
                continue;
            }
            if (p > run) emit(run, static_cast<size_t>(p - run));
            run = p + 1;
            if (cls == kOtherByte && !(digits_are_numbers_ && *p >= '0' && *p <= '9')) ++dropped_;
        }
        if (p > run) emit(run, static_cast<size_t>(p - run));
    }

    // Copies the letters of [p, end) to `out` in lower case while `out` is below `out_end`
    // (which must leave one byte more); returns where in [p, end) it stopped. Counts what it
    // took as Run does.
    const char* CopyLower(const char* p, const char* end, char*& out, char* const out_end) {
        size_t copied = 0;
        const size_t taken =
            CopyLettersLower(p, end, out, static_cast<size_t>(out_end - out), copied);
        out += copied;
        Count(p, p + taken);
        return p + taken;
    }
    // Counts [p, end) as Run does, without handing anything on.
    void Count(const char* p, const char* end) {
        LetterCounts counts;
        CountLetters(p, end, counts);
        counts_[kBase] += counts.bases;
        counts_[kN] += counts.n;
        counts_[kOtherLetter] += counts.letters - counts.bases - counts.n;
        dropped_ += counts.other_bytes - (digits_are_numbers_ ? counts.digits : 0);
        // Letters other than bases and N are rare in DNA: only then are they looked at again.
        if (counts.letters > counts.bases + counts.n) CountOtherLetters(p, end, others_);
    }

    int64_t characters() const { return counts_[kBase] + counts_[kN] + counts_[kOtherLetter]; }
    int64_t bases() const { return counts_[kBase]; }
    SkipCounts skipped() const {
        return {counts_[kN], counts_[kOtherLetter], dropped_, others_.non_nucleotide, others_.u};
    }
    // Adds the counts of `later`, which counted bytes of the same kind of lines.
    void Add(const LetterFilter& later) {
        for (int i = 0; i < 3; ++i) counts_[i] += later.counts_[i];
        dropped_ += later.dropped_;
        others_ += later.others_;
    }

  private:
    bool digits_are_numbers_;
    int64_t counts_[3] = {};  // Letters by class: bases, n, other letters.
    int64_t dropped_ = 0;
    SkipCounts others_;  // Its non_nucleotide and u only.
};

// GenBank sequence lines, read by the rules of the sequence document's scans in line mode: a
// token is a run of bytes other than blanks and line ends; the first token of a line that
// begins with a digit is a position number, and so is any token that does not begin like a
// base group (a letter, or a byte of 97 to 127); the token after a position number is a base
// group whatever its characters. The characters of base groups are the sequence.
class GroupFilter {
  public:
    GroupFilter() = default;
    // A filter at the start of a line, after a line whose last token was a position number
    // when `expects_group` (the line's first token is then a group unless it opens with a
    // digit).
    explicit GroupFilter(bool expects_group) : expect_group_(expects_group) {}
    // A filter inside a line, after its start: inside a base group when `in_group`, a
    // position number when `in_number`, else between tokens, or before the line's first
    // token when `before_first_token`.
    GroupFilter(bool expects_group, bool in_group, bool in_number, bool before_first_token)
        : at_line_start_(before_first_token),
          expect_group_(expects_group),
          in_group_(in_group),
          in_number_(in_number) {}

    // Calls emit(const char* run, size_t n) for each run of group characters in [p, end).
    template <class Emit>
    void Run(const char* p, const char* end, Emit&& emit) {
        const char* run = p;
        for (; p < end; ++p) {
            const uint8_t cls = ByteClassOf(*p);
            if (cls == kBlank || cls == kLineFeed) {
                if (in_group_ && p > run) emit(run, static_cast<size_t>(p - run));
                if (in_number_) expect_group_ = true;
                in_group_ = in_number_ = false;
                if (cls == kLineFeed) at_line_start_ = true;
                continue;
            }
            if (!in_group_ && !in_number_) {
                const bool opens_line = at_line_start_ && *p >= '0' && *p <= '9';
                number_opened_line_after_number_ |= opens_line && expect_group_;
                in_group_ = !opens_line && (expect_group_ || StartsGroup(*p));
                in_number_ = !in_group_;
                at_line_start_ = expect_group_ = false;
                run = p;
            }
            if (in_group_) {
                ++counts_[cls];
                if (cls == kOtherLetter) CountOtherLetters(p, p + 1, others_);
            }
        }
        if (in_group_ && p > run) emit(run, static_cast<size_t>(p - run));
    }

    // Counts [p, end) as Run does, without handing anything on. A whole line of the usual
    // layout (blanks, a number of digits, then tokens that each begin like a base group) is
    // counted in one pass without a branch per byte.
    void Count(const char* p, const char* end) {
        const char* const groups = UsualLineGroups(p, end);
        LetterCounts counts;
        if (groups == nullptr || !CountUsualGroups(p, groups, end, counts)) {
            Run(p, end, [](const char*, size_t) {});
            return;
        }
        Add(counts, groups, end);
    }

    // Counts the lines from p on as Count does while they are whole lines of the usual layout
    // that end before `end`; returns where the first other line begins, or `end`.
    const char* CountUsualLines(const char* p, const char* end) {
        if (!at_line_start_ || expect_group_ || in_group_ || in_number_) return p;
        LetterCounts counts;
        const char* const stop = records::CountUsualLines(p, end, counts);
        Add(counts, p, stop);
        return stop;
    }

    int64_t characters() const {
        return counts_[kBase] + counts_[kN] + counts_[kOtherLetter] + counts_[kOtherByte];
    }
    int64_t bases() const { return counts_[kBase]; }
    SkipCounts skipped() const {
        return {counts_[kN], counts_[kOtherLetter], counts_[kOtherByte], others_.non_nucleotide,
                others_.u};
    }
    // Whether the next token must be a group, once whole lines have been counted.
    bool expects_group() const { return expect_group_; }
    // Inside a line: whether the bytes so far end inside a base group, or a position number.
    bool in_group() const { return in_group_; }
    bool in_number() const { return in_number_; }
    bool before_first_token() const { return at_line_start_; }
    // Whether a line opened with a number right after a position number: a scan that does
    // not read lines takes that token for a group, so its counts may differ from here on.
    bool number_opened_line_after_number() const { return number_opened_line_after_number_; }
    // Adds the counts of `later`, which counted the lines that follow these.
    void Add(const GroupFilter& later) {
        for (int i = 0; i <= kOtherByte; ++i) counts_[i] += later.counts_[i];
        others_ += later.others_;
        expect_group_ = later.expect_group_;
        number_opened_line_after_number_ |= later.number_opened_line_after_number_;
    }

  private:
    // Adds `counts`, of the lines or groups [p, end) of the usual layout, whose letters all
    // lie in base groups. Letters other than bases and N are rare in DNA: only then are they
    // looked at again.
    void Add(const LetterCounts& counts, const char* p, const char* end) {
        counts_[kBase] += counts.bases;
        counts_[kN] += counts.n;
        counts_[kOtherLetter] += counts.letters - counts.bases - counts.n;
        counts_[kOtherByte] += counts.other_bytes;
        if (counts.letters > counts.bases + counts.n) CountOtherLetters(p, end, others_);
    }

    // When [p, end) is a whole line read from the start of a line that opens like one of the
    // usual layout, where the token after its number begins; otherwise null.
    const char* UsualLineGroups(const char* p, const char* end) const {
        if (!at_line_start_ || expect_group_ || in_group_ || in_number_ || p == end ||
            end[-1] != '\n')
            return nullptr;
        return records::UsualLineGroups(p, end);
    }

    bool at_line_start_ = true;
    bool expect_group_ = false;
    bool in_group_ = false;
    bool in_number_ = false;
    bool number_opened_line_after_number_ = false;
    int64_t counts_[kOtherByte + 1] = {};
    SkipCounts others_;  // Its non_nucleotide and u only.
};

}  // namespace records
