#include "records/record_warnings.h"

namespace records {
namespace {

// "1 record" or "3 records": a count and its noun, the noun in the plural but for one.
std::string Counted(int64_t count, std::string_view noun) {
    return Grouped(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace

std::string Grouped(int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string grouped = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string SkipWarning(std::string_view name, const SkipCounts& skipped) {
    const int64_t total = skipped.Total();
    return std::string(name) + ": " + Counted(total, "character") + " other than a, c, g, t " +
           (total == 1 ? "was" : "were") + " skipped (n: " + Grouped(skipped.n) +
           ", other letters: " + Grouped(skipped.other_letters) +
           ", other characters: " + Grouped(skipped.other_characters) + ")";
}

bool LooksLikeProtein(int64_t bases, const SkipCounts& skipped) {
    const int64_t letters = bases + skipped.n + skipped.other_letters;
    return skipped.non_nucleotide * 10 > letters;
}

SkipCounts SkippedAsDna(const SkipCounts& skipped) {
    SkipCounts dna = skipped;
    dna.other_letters -= skipped.u;
    dna.u = 0;
    return dna;
}

void RecordWarnings::Letters(std::string_view name, int64_t bases, const SkipCounts& skipped) {
    if (protein_said_ || !LooksLikeProtein(bases, skipped)) return;
    protein_said_ = true;
    say_(std::string(name) + ": looks like protein, not nucleotides");
}

void RecordWarnings::Skipped(std::string_view name, const SkipCounts& skipped) {
    if (skipped.Total() == 0) return;
    if (lines_ < kMaxLines) return Say(SkipWarning(name, skipped));
    ++unsaid_skipped_records_;
    unsaid_skipped_characters_ += skipped.Total();
}

void RecordWarnings::LeftOut(std::string_view name, std::string_view problem) {
    if (lines_ < kMaxLines)
        return Say(std::string(name) + ": " + std::string(problem) + "; the record is left out");
    ++unsaid_left_out_;
}

void RecordWarnings::Finish() {
    if (unsaid_skipped_records_ > 0)
        say_("and " + Grouped(unsaid_skipped_records_) + " more " +
             (unsaid_skipped_records_ == 1 ? "record" : "records") +
             " with skipped characters: " + Grouped(unsaid_skipped_characters_) + " in all");
    if (unsaid_left_out_ > 0)
        say_("and " + Grouped(unsaid_left_out_) + " more " +
             (unsaid_left_out_ == 1 ? "record" : "records") + " without a sequence, left out");
    // Ready for the next file.
    lines_ = 0;
    protein_said_ = false;
    unsaid_skipped_records_ = unsaid_skipped_characters_ = unsaid_left_out_ = 0;
}

void RecordWarnings::Say(const std::string& line) {
    ++lines_;
    say_(line);
}

}  // namespace records
