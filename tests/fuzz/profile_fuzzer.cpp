// Fuzz target for the genome profile: arbitrary bytes as a histogram file (TSV or JSON), read
// as the profile command reads it and, when it reads, fitted. A histogram is either refused
// with a reason or profiled with figures that make sense: a positive length and coverage,
// fractions within 0 and 1, a model at every fitted count. The first byte chooses the
// ploidy and the highest fitted count; the rest is the file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/profile/genome_profile.h"
#include "analysis/profile/histogram_file.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

bool Fraction(double value) { return value >= 0 && value <= 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    analysis::ProfileSettings settings;
    settings.ploidy = 1 + (data[0] & 1);
    settings.fit_max = (data[0] >> 1) == 0 ? 1000 : 8u * (data[0] >> 1);
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    analysis::HistogramInput histogram;
    if (analysis::ReadHistogram(file, histogram)) return 0;
    for (std::size_t i = 1; i < histogram.bins.size(); ++i)
        Check(histogram.bins[i - 1].count < histogram.bins[i].count, "counts ascend");
    if (histogram.k) settings.k = *histogram.k;
    const analysis::ProfileOutcome outcome = analysis::FitGenomeProfile(histogram.bins, settings);
    if (!outcome.refusal.empty()) return 0;
    const analysis::GenomeProfile& profile = outcome.profile;
    Check(profile.coverage.value >= 1 && std::isfinite(profile.coverage.value), "coverage");
    Check(profile.haploid_length.value > 0 && std::isfinite(profile.haploid_length.value),
          "length");
    Check(profile.heterozygosity.value >= 0 && profile.heterozygosity.value <= 100,
          "heterozygosity");
    Check(Fraction(profile.duplication.value) && Fraction(profile.error_fraction.value) &&
              Fraction(profile.error_rate.value),
          "fractions");
    Check(profile.model_fit >= 0 && profile.model_fit <= 100, "model fit");
    Check(
        profile.fitted_counts <= settings.fit_max && profile.model.size() == profile.fitted_counts,
        "fitted counts");
    return 0;
}
