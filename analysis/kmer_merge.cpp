#include "analysis/kmer_merge.h"

namespace analysis {
namespace {

std::string Settings(int k, int step, bool canonical) {
    return "k " + std::to_string(k) + ", step " + std::to_string(step) +
           (canonical ? ", canonical" : ", not canonical");
}

}  // namespace

std::optional<std::string> KmerMerge::BeginTable(const KmerTableTotals& totals) {
    if (!totals.complete)
        return std::string("the table is not complete (rows were cut by --top or --min-count)");
    if (tables_ == 0) {
        spectrum_.k = totals.k;
        spectrum_.step = totals.step;
        spectrum_.canonical = totals.canonical;
    } else if (totals.k != spectrum_.k || totals.step != spectrum_.step ||
               totals.canonical != spectrum_.canonical) {
        return "the table was counted with " + Settings(totals.k, totals.step, totals.canonical) +
               ", the first with " + Settings(spectrum_.k, spectrum_.step, spectrum_.canonical);
    }
    ++tables_;
    spectrum_.words += totals.words;
    spectrum_.skipped += totals.skipped;
    rows_sum_ = 0;
    table_words_ = totals.words;
    return std::nullopt;
}

std::optional<std::string> KmerMerge::EndTable() {
    if (rows_sum_ == table_words_) return std::nullopt;
    return "the counts of the rows add up to " + std::to_string(rows_sum_) + ", not to the " +
           std::to_string(table_words_) + " words of the totals";
}

}  // namespace analysis
