// The warning lines about one file's records that the sequence commands write: characters
// that were skipped, and records that have no sequence while others of the file have one. A
// file of thousands of such records still gives a few lines: the first ten are said, then
// one line per kind sums up the rest. No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "records/sequence_bytes.h"

namespace records {

// `value` with its digits grouped in threes by commas: 6,050.
std::string Grouped(int64_t value);

// "NAME: 2 characters other than a, c, g, t were skipped (n: 2, other letters: 0, other
// characters: 0)", the singular for one character.
std::string SkipWarning(std::string_view name, const SkipCounts& skipped);

// Whether a record of `bases` bases, with `skipped` beside them, looks like protein: more
// than a tenth of its letters lie outside the nucleotide alphabet.
bool LooksLikeProtein(int64_t bases, const SkipCounts& skipped);

// `skipped` of a record read with --rna, where u and U are bases (t) and no longer skipped.
SkipCounts SkippedAsDna(const SkipCounts& skipped);

// Collects the warnings of one file and hands each line (without "warning: ") to `say`: the
// first kMaxLines as they come, the rest summed up by Finish.
class RecordWarnings {
  public:
    static constexpr int kMaxLines = 10;

    explicit RecordWarnings(std::function<void(const std::string&)> say) : say_(std::move(say)) {}

    // A record, named `name` as the output names it, of which `skipped` were skipped; nothing
    // when none were.
    void Skipped(std::string_view name, const SkipCounts& skipped);
    // A record of `bases` bases, with `skipped` beside them: the first of the file that looks
    // like protein is named in one line, "NAME: looks like protein, not nucleotides", which
    // the limit of lines does not hold back; the others are not said.
    void Letters(std::string_view name, int64_t bases, const SkipCounts& skipped);
    // A record without a sequence (`problem` says why) among records that have one: it is
    // left out of the results.
    void LeftOut(std::string_view name, std::string_view problem);
    // `count` more such records, past the first ones said: they are only counted.
    void LeftOutMore(int64_t count) { unsaid_left_out_ += count; }
    // Sums up what was not said; call once, when the file has ended. The next file starts
    // afresh.
    void Finish();

  private:
    void Say(const std::string& line);

    std::function<void(const std::string&)> say_;
    int lines_ = 0;
    bool protein_said_ = false;
    int64_t unsaid_skipped_records_ = 0;
    int64_t unsaid_skipped_characters_ = 0;
    int64_t unsaid_left_out_ = 0;
};

}  // namespace records
