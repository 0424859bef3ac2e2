/*
 * Takes a record from characters to a fitted line. BeginRecord empties the series, Characters
 * feeds the pieces that are packed and appended to it, and EndRecord completes them, computes the
 * fluctuation at each box size, fits the line and passes the result to the handler. One series is
 * reused from record to record, so the three calls must come in that order.
 */
#include "analysis/walk/dfa.h"

#include <algorithm>
#include <cmath>

namespace analysis {

std::string DfaOptionsError(const DfaOptions& options) {
    for (const char c : options.up)
        if (c != 'a' && c != 'c' && c != 'g' && c != 't')
            return "--up takes bases among a, c, g, t, not '" + options.up + "'";
    if (options.order != 1 && options.order != 2) return "--order must be 1 or 2";
    // A polynomial of degree `order` passes through any order + 1 points, leaving no residual, so
    // a box needs one point more: 3 for order 1, 4 for order 2.
    if (options.min_box < options.order + 2)
        return "--min-box must be at least " + std::to_string(options.order + 2) + " for order " +
               std::to_string(options.order);
    if (options.max_box && *options.max_box < options.min_box)
        return "--max-box must be at least --min-box (" + std::to_string(options.min_box) + ")";
    if (options.size_count < 2) return "--sizes must be at least 2";
    if (options.fit && options.fit->first > options.fit->second)
        return "--fit takes A:B with A <= B";
    if (options.threads < 1) return "--threads must be at least 1";
    return {};
}

std::vector<std::int64_t> DfaBoxSizes(std::int64_t min, std::int64_t max, int count) {
    std::vector<std::int64_t> sizes;
    const double ratio = static_cast<double>(max) / static_cast<double>(min);
    for (int j = 0; j < count; ++j) {
        // Needs count >= 2, or this divides by zero. For 8 to 128 in 5 sizes the ratio is 16 and
        // the exponents 0, 0.25, 0.5, 0.75 and 1 give 8, 16, 32, 64 and 128.
        const double exponent = static_cast<double>(j) / (count - 1);
        // The last size is max itself, so that rounding in pow cannot miss it.
        const std::int64_t n = j == count - 1 ? max : std::llround(min * std::pow(ratio, exponent));
        // The sizes never fall, so comparing with the last one finds every duplicate: 8 to 10 in 5
        // sizes rounds to 8, 8, 9, 9, 10 and keeps 8, 9, 10.
        if (sizes.empty() || n != sizes.back()) sizes.push_back(n);
    }
    return sizes;
}

DfaFit FitDfaLine(const std::vector<DfaSize>& sizes,
                  const std::optional<std::pair<std::int64_t, std::int64_t>>& range) {
    std::vector<std::pair<double, double>> points;
    for (const DfaSize& size : sizes) {
        if (range && (size.n < range->first || size.n > range->second)) continue;
        if (size.F > 0) points.emplace_back(std::log10(size.n), std::log10(size.F));
    }
    DfaFit fit;
    const double m = static_cast<double>(points.size());
    if (points.size() < 2) return fit;
    double mean_x = 0, mean_y = 0;
    for (const auto& [x, y] : points) mean_x += x / m, mean_y += y / m;
    double sxx = 0, sxy = 0, syy = 0;
    for (const auto& [x, y] : points) {
        sxx += (x - mean_x) * (x - mean_x);
        sxy += (x - mean_x) * (y - mean_y);
        syy += (y - mean_y) * (y - mean_y);
    }
    // Distinct sizes, as DfaBoxSizes gives them, keep sxx above zero once there are two points.
    const double slope = sxy / sxx;
    fit.alpha = slope;
    fit.intercept = mean_y - slope * mean_x;
    double residual = 0;
    for (const auto& [x, y] : points) {
        const double e = y - (*fit.intercept + slope * x);
        residual += e * e;
    }
    // Two points fix the line exactly and would make m - 2 zero.
    if (points.size() > 2) fit.alpha_stderr = std::sqrt(residual / (m - 2) / sxx);
    if (syy > 0) fit.r2 = 1 - residual / syy;
    return fit;
}

// series_ is declared before pieces_, so it is built first and destroyed last, as the lambdas that
// reach it through `this` need.
DfaAnalysis::DfaAnalysis(const DfaOptions& options, ResultHandler on_result)
    : options_(options),
      on_result_(std::move(on_result)),
      series_(options.up),
      pieces_(
          options.threads, options.piece_chars,
          [this](const RecordPiece& piece) {
              return series_.Pack(piece.chars.data(), piece.chars.size());
          },
          [this](DfaSeries::Packed&& steps) { series_.Append(steps); }) {}

void DfaAnalysis::BeginRecord(const records::RecordInfo& info) {
    record_ = info;
    series_.Clear();
}

void DfaAnalysis::Characters(const char* p, std::size_t n) { pieces_.Add(p, n); }

void DfaAnalysis::EndRecord() {
    // Has to come before the size is read, so that the last characters are counted.
    pieces_.Finish();
    DfaResult result;
    result.record = record_;
    result.bases = series_.size();
    const std::int64_t max_box =
        options_.max_box.value_or(std::min(result.bases / 4, kDfaLargestBox));
    // Four smallest boxes must fit, which also keeps a quarter of the series from falling below
    // min_box: with min_box 8, 31 bases are refused, while 32 give a quarter of 8.
    if (result.bases < 4 * options_.min_box) {
        result.problem = DfaResult::Problem::kTooShort;
    } else if (max_box > result.bases) {
        result.problem = DfaResult::Problem::kMaxBeyondSeries;
    } else {
        result.sizes =
            DfaFluctuations(series_, DfaBoxSizes(options_.min_box, max_box, options_.size_count),
                            options_.order, options_.threads);
        result.fit = FitDfaLine(result.sizes, options_.fit);
    }
    series_.Clear();
    on_result_(std::move(result));
}

}  // namespace analysis
