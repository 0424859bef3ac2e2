// The genome profile that a read set's k-mer spectrum tells: the model of
// analysis/profile/profile_model.h fitted by nonlinear least squares (GSL's
// Levenberg-Marquardt) to the count-of-counts up to a highest count, and what follows from
// it: coverage, haploid length, heterozygosity, duplication, the share of words made by read
// errors and the per-base error rate, each with its standard error, and how well the model
// fits. A spectrum the model cannot describe is refused with the reason, never answered
// with the numbers of a failed fit. No Qt; one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/kmers/kmer_summary.h"
#include "analysis/profile/profile_model.h"

namespace analysis {

struct ProfileSettings {
    int k = 21;                      // The word length the spectrum was counted with.
    int ploidy = 2;                  // 1 or 2.
    std::uint64_t fit_max = 1000;    // Counts above it are left out of the fit.
    // Set by a caller that may give the fit up: once it reads true, the search stops at its
    // next evaluation of the model and the outcome is refused as kAbandoned.
    const std::atomic<bool>* abandon = nullptr;
};

// The refusal of a fit given up through ProfileSettings::abandon.
inline constexpr const char* kAbandoned = "the fit was given up";

// A fitted quantity and its standard error (NaN when the fit cannot give one).
struct Estimate {
    double value = 0;
    double error = 0;
};

struct GenomeProfile {
    ProfileSettings settings;
    ProfileParameters parameters;  // The fitted model.
    Estimate coverage;             // lambda, the k-mer coverage of one haplotype copy.
    Estimate haploid_length;       // Bases: every copy of every genome word, over lambda.
    Estimate unique_length;        // Bases in one copy: the peaks' length, less duplication.
    Estimate repeat_length;        // The rest of the haploid length.
    Estimate heterozygosity;       // Percent of bases (0 for a haploid genome).
    Estimate duplication;          // Fraction of the genome in two copies.
    Estimate error_fraction;       // Share of the counted words that hold a read error.
    Estimate error_rate;           // Per base: 1 - (1 - error_fraction)^(1/k).
    Estimate dispersion;           // The peaks' variance is their mean times 1 + dispersion.
    double model_fit = 0;   // Percent of the fitted distinct words the model accounts for.
    double residual = 0;    // Residual standard error, in distinct words a count.
    std::uint64_t fitted_counts = 0;  // Counts 1 to the highest fitted.
    std::vector<ProfileDensity> model;  // The fitted model at counts 1 to fitted_counts.
};

struct ProfileOutcome {
    GenomeProfile profile;
    std::string refusal;  // Why the spectrum cannot be fitted; empty when it was.
};

// Fits `histogram` (ascending counts, as Histogram gives it). Requires 1 <= k <= 31, ploidy 1
// or 2 and fit_max >= 1.
ProfileOutcome FitGenomeProfile(const std::vector<HistogramBin>& histogram,
                                const ProfileSettings& settings);

}  // namespace analysis
