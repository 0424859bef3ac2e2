#include "analysis/profile/genome_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace analysis {
namespace {

TEST(ProfileModel, PeakWeightsWorkedByHand) {
    // k = 1, r = 1/2: a position reads the same word on both haplotypes with chance 1/2.
    ProfileParameters p;
    p.heterozygosity = 0.5;
    p.duplication = 0.5;
    // Single copy: 2 s1 = 1 at lambda, s0 = 1/2 at 2 lambda. Duplicated: 2 s0 s1 + 2 s1^2 = 1
    // at lambda, s1^2 = 1/4 at 2, 2 s0 s1 = 1/2 at 3, s0^2 = 1/4 at 4; each half of it.
    const std::array<double, 4> diploid = PeakWeights(p, 2, 1);
    EXPECT_DOUBLE_EQ(diploid[0], 1.0);
    EXPECT_DOUBLE_EQ(diploid[1], 0.375);
    EXPECT_DOUBLE_EQ(diploid[2], 0.25);
    EXPECT_DOUBLE_EQ(diploid[3], 0.125);
    // Word copies: 2 a single-copy position, 4 a duplicated one.
    double copies = 0;
    p.heterozygosity = 0.013;
    p.duplication = 0.2;
    const std::array<double, 4> weights = PeakWeights(p, 2, 21);
    for (int j = 0; j < 4; ++j) copies += (j + 1) * weights[j];
    EXPECT_NEAR(copies, 2 * 0.8 + 4 * 0.2, 1e-12);
    EXPECT_EQ(PeakWeights(p, 1, 21), (std::array<double, 4>{0.8, 0.2, 0, 0}));
}

TEST(ProfileModel, NegativeBinomialWorkedByHand) {
    // Mean 2, variance 4: size 2, success chance 1/2, P(2) = C(3, 2) / 2^4.
    EXPECT_NEAR(NegativeBinomial(2, 2, 1), 3.0 / 16, 1e-14);
    EXPECT_NEAR(NegativeBinomial(0, 3, 0), std::exp(-3.0), 1e-15);
    // A tiny dispersion is the Poisson chance, even far in the tail.
    const double poisson = std::exp(40 * std::log(20.0) - 20 - std::lgamma(41.0));
    EXPECT_NEAR(NegativeBinomial(40, 20, 1e-12) / poisson, 1, 1e-6);
    // Against the recurrence P(0) = (1 + b)^-n, P(x) = P(x - 1) (x - 1 + n) / x * mean / (n + mean),
    // on both sides of where the near-Poisson series gives way to the gamma functions.
    for (const double dispersion : {0.5, 1e-2, 4.1e-4, 3.9e-4, 1e-6, 1e-10}) {
        const long double size = 20.0L / dispersion;
        long double chance = std::exp(-size * std::log1p(static_cast<long double>(dispersion)));
        for (int x = 0; x <= 100; ++x) {
            if (x > 0) chance *= (x - 1 + size) / x * 20.0L / (size + 20.0L);
            EXPECT_NEAR(NegativeBinomial(x, 20, dispersion) / static_cast<double>(chance), 1, 1e-9)
                << "x " << x << " dispersion " << dispersion;
        }
    }
    for (const double dispersion : {0.3, 1e-3, 1e-8}) {
        double sum = 0, mean = 0;
        for (int x = 0; x < 400; ++x) {
            sum += NegativeBinomial(x, 50, dispersion);
            mean += x * NegativeBinomial(x, 50, dispersion);
        }
        EXPECT_NEAR(sum, 1, 1e-10);
        EXPECT_NEAR(mean, 50, 1e-8);
    }
}

// A spectrum drawn from the model itself: each count's expected words with Poisson noise.
std::vector<HistogramBin> Draw(const ProfileParameters& p, int ploidy, int k, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<HistogramBin> bins;
    for (std::uint64_t c = 1; c <= 2000; ++c) {
        const double mean = ProfileModel(p, ploidy, k, static_cast<double>(c)).Total();
        const auto words = static_cast<std::uint64_t>(std::poisson_distribution<std::int64_t>(mean)(random));
        if (words > 0) bins.push_back({c, words});
    }
    return bins;
}

struct RecoveryCase {
    const char* name;
    int ploidy;
    ProfileParameters truth;
};

class ProfileRecovery : public testing::TestWithParam<RecoveryCase> {};

TEST_P(ProfileRecovery, FindsTheParametersItDrewFrom) {
    const RecoveryCase& test = GetParam();
    ProfileSettings settings;
    settings.ploidy = test.ploidy;
    const ProfileOutcome outcome = FitGenomeProfile(Draw(test.truth, test.ploidy, 21, 7), settings);
    ASSERT_EQ(outcome.refusal, "");
    const GenomeProfile& profile = outcome.profile;
    const ProfileParameters& truth = test.truth;
    EXPECT_NEAR(profile.coverage.value, truth.coverage, 0.01 * truth.coverage);
    // A duplicated position stands for two stretches of the genome.
    const double genome = truth.length * (1 + truth.duplication);
    EXPECT_NEAR(profile.haploid_length.value, genome, 0.01 * genome);
    EXPECT_NEAR(profile.unique_length.value, truth.length * (1 - truth.duplication), 0.01 * truth.length);
    EXPECT_NEAR(profile.repeat_length.value, 2 * truth.length * truth.duplication, 0.01 * truth.length);
    EXPECT_NEAR(profile.heterozygosity.value, 100 * truth.heterozygosity, 0.02);
    EXPECT_NEAR(profile.duplication.value, truth.duplication, 0.005);
    EXPECT_NEAR(profile.dispersion.value, truth.dispersion, 0.05);
    // The standard errors are small but not zero, and the fitted values lie within a few.
    EXPECT_GT(profile.haploid_length.error, 0);
    EXPECT_LT(std::abs(profile.haploid_length.value - genome), 5 * profile.haploid_length.error);
    EXPECT_LT(std::abs(profile.coverage.value - truth.coverage), 5 * profile.coverage.error);
    EXPECT_GT(profile.model_fit, 95);
    // Error copies: error_scale * sum of c^(1 - slope), over every counted copy.
    double error_copies = 0, copies = 0;
    for (int c = 1; c <= 1000; ++c) {
        const ProfileDensity d = ProfileModel(truth, test.ploidy, 21, c);
        error_copies += c * d.error;
        copies += c * d.Total();
    }
    EXPECT_NEAR(profile.error_fraction.value, error_copies / copies, 0.002);
    EXPECT_NEAR(profile.error_rate.value, 1 - std::pow(1 - error_copies / copies, 1.0 / 21), 1e-4);
}

// coverage, length, heterozygosity, duplication, dispersion, error scale, error slope
INSTANTIATE_TEST_SUITE_P(
    DrawnSpectra, ProfileRecovery,
    testing::Values(
        RecoveryCase{"diploid_low_het", 2, {12, 5e7, 0.01, 0.02, 0.05, 2e7, 6}},
        RecoveryCase{"diploid_high_het", 2, {20, 2e7, 0.04, 0.05, 0.2, 5e6, 4}},
        RecoveryCase{"diploid_duplicated", 2, {30, 1e8, 0.002, 0.15, 0.1, 4e7, 5}},
        RecoveryCase{"haploid", 1, {25, 4e6, 0, 0.03, 0.1, 1e6, 5}},
        // One peak, which could also be read as a genome whose haplotypes share no word.
        RecoveryCase{"diploid_homozygous", 2, {15, 1e7, 0, 0, 0.05, 5e6, 6}},
        // Two peaks, which could also be read as a duplicated homozygous genome.
        RecoveryCase{"diploid_without_duplication", 2, {12, 1e7, 0.05, 0, 0.05, 5e6, 6}}),
    [](const testing::TestParamInfo<RecoveryCase>& info) { return info.param.name; });

struct RefusalCase {
    const char* name;
    std::vector<HistogramBin> bins;
    const char* says;
};

class ProfileRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ProfileRefusal, SaysWhyAndGivesNoNumbers) {
    const ProfileOutcome outcome = FitGenomeProfile(GetParam().bins, ProfileSettings{});
    EXPECT_NE(outcome.refusal.find(GetParam().says), std::string::npos) << outcome.refusal;
    EXPECT_EQ(outcome.profile.haploid_length.value, 0);
}

std::vector<HistogramBin> Bins(std::uint64_t last, const std::function<double(double)>& words) {
    std::vector<HistogramBin> bins;
    for (std::uint64_t c = 1; c <= last; ++c)
        bins.push_back({c, static_cast<std::uint64_t>(std::llround(words(static_cast<double>(c))))});
    return bins;
}

INSTANTIATE_TEST_SUITE_P(
    Spectra, ProfileRefusal,
    testing::Values(
        RefusalCase{"flat", Bins(200, [](double) { return 1000.0; }), "no peak above the error"},
        RefusalCase{"only_falls", Bins(200, [](double c) { return 1e9 * std::pow(c, -3); }),
                    "no peak above the error"},
        RefusalCase{"few_points", Bins(8, [](double c) { return c == 5 ? 400.0 : 100.0; }),
                    "too few points"},
        RefusalCase{"low_coverage",
                    Bins(60, [](double c) { return 5e4 * NegativeBinomial(c, 2.8, 0.01) + 1; }),
                    "coverage too low"},
        RefusalCase{"cut_before_peak_ends",
                    Bins(40, [](double c) { return 1e7 * std::pow(c, -6) + 1e6 * NegativeBinomial(c, 30, 0.1); }),
                    "too few points beyond the peak"},
        // A huge first count and a small hump: the search ends with an error term that
        // claims more copies than were counted, which would leave a negative length.
        RefusalCase{"errors_take_every_copy",
                    {{1, 200000}, {2, 31259}, {32, 192}, {33, 120}, {34, 73}, {35, 43}, {36, 25},
                     {37, 14}, {38, 8}, {39, 4}, {40, 2}, {41, 1}, {55, 5}},
                    "its error k-mers account for every word copy"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace analysis
