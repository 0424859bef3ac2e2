// Detrended fluctuation analysis of each record's walk: u(i) = +1 for a base among the up
// bases, -1 for any other of A, C, G, T; other characters are left out of the series. The
// fluctuation F(n) over a range of box sizes, and the slope alpha of log10 F against log10 n,
// the long-range correlation exponent (0.5 for uncorrelated steps). Memory: 1.3 bits a base of
// the record being read (the steps, and the walk's running sums every 2048 points). The characters
// are packed into steps, and the boxes summed, on `threads` threads, with the same result for any
// number. No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/walk/dfa_fluctuation.h"
#include "analysis/walk/dfa_series.h"
#include "analysis/walk/ordered_pieces.h"
#include "records/sequence_sink.h"

namespace analysis {

struct DfaOptions {
    std::string up = "ct";  // Lower-case letters among a, c, g, t.
    int order = 1;          // Degree of the polynomial fitted in each box: 1 or 2.
    std::int64_t min_box = 8;
    std::optional<std::int64_t>
        max_box;          // Default: a quarter of the series (at most kDfaLargestBox).
    int size_count = 24;  // Box sizes between min_box and max_box.
    // Only the sizes within [first, second] enter the fit; all when absent.
    std::optional<std::pair<std::int64_t, std::int64_t>> fit;
    unsigned threads = 1;
    // Characters packed into steps at a time; tests set a few to put piece ends everywhere.
    std::size_t piece_chars = std::size_t{1} << 20;
};

// Why a set of options cannot be used, in the command line's words; empty when they can.
std::string DfaOptionsError(const DfaOptions& options);

// The box sizes round(min * (max/min)^(j / (count-1))), j = 0..count-1, duplicates dropped.
// Requires 1 <= min <= max and count >= 2.
std::vector<std::int64_t> DfaBoxSizes(std::int64_t min, std::int64_t max, int count);

// The least-squares line log10 F = alpha log10 n + intercept. Sizes whose F is 0 have no
// logarithm and are left out; with fewer than two points left every value is absent, the
// standard error needs three, and r2 a spread of log10 F.
struct DfaFit {
    std::optional<double> alpha, alpha_stderr, intercept, r2;
};
DfaFit FitDfaLine(const std::vector<DfaSize>& sizes,
                  const std::optional<std::pair<std::int64_t, std::int64_t>>& range);

struct DfaResult {
    enum class Problem {
        kNone,
        kTooShort,         // Fewer than 4 * min_box bases: no sizes, no fit.
        kMaxBeyondSeries,  // max_box is longer than the series: no sizes, no fit.
    };
    records::RecordInfo record;
    std::int64_t bases = 0;  // N, the steps of the series.
    std::vector<DfaSize> sizes;
    DfaFit fit;
    Problem problem = Problem::kNone;
};

// A sink that analyses each record when it ends and hands the result on.
class DfaAnalysis : public records::SequenceSink {
  public:
    using ResultHandler = std::function<void(DfaResult&&)>;
    // Requires DfaOptionsError(options) to be empty.
    DfaAnalysis(const DfaOptions& options, ResultHandler on_result);

    void BeginRecord(const records::RecordInfo& info) override;
    void Characters(const char* p, std::size_t n) override;
    void EndRecord() override;

  private:
    DfaOptions options_;
    ResultHandler on_result_;
    records::RecordInfo record_;
    DfaSeries series_;
    // The characters are packed into steps on the threads, and appended in order.
    OrderedPieces<DfaSeries::Packed> pieces_;
};

}  // namespace analysis
