#include "analysis/walk/dfa.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/walk/dfa_int256.h"
#include "tests/analysis/walk/walk_oracles.h"

namespace {

using analysis::DfaAnalysis;
using analysis::DfaFluctuations;
using analysis::DfaOptions;
using analysis::DfaResult;
using analysis::DfaSeries;
using analysis::DfaSize;

DfaSeries SeriesOf(const std::string& sequence, const std::string& up = "ct") {
    DfaSeries series(up);
    series.Append(sequence.data(), sequence.size());
    return series;
}

double F(const std::string& sequence, std::int64_t n, int order) {
    return DfaFluctuations(SeriesOf(sequence), {n}, order, 1)[0].F;
}

// c c a c t c g a steps + + - + + + - -, so y = 1 2 1 2 3 4 3 2. Worked by hand:
// boxes of 4, order 1: (1 2 1 2) leaves 0.8 about its line, (3 4 3 2) 1.2: F^2 = 2 / 8.
// Order 2 takes a further 0 and 1 (the projections on the quadratic): F^2 = 1 / 8.
// Boxes of 3, order 1: (1 2 1) leaves 2/3 and (2 3 4) nothing: F^2 = (2/3) / 6.
TEST(Dfa, ShortSeriesAgainstAFitByHand) {
    const std::string s = "ccactcga";
    EXPECT_NEAR(F(s, 4, 1), 0.5, 1e-15);
    EXPECT_NEAR(F(s, 4, 2), std::sqrt(0.125), 1e-15);
    EXPECT_NEAR(F(s, 3, 1), 1.0 / 3, 1e-15);
    const DfaSize size = DfaFluctuations(SeriesOf(s), {3}, 1, 1)[0];
    EXPECT_EQ(size.boxes, 2);  // The last two points are left out.
}

TEST(Dfa, AWalkThatOnlyRisesHasNoFluctuation) {
    // Long enough for boxes of more than 4096 points, which begin and end anywhere between the
    // walk's running sums: those must then be exact to give exactly 0.
    const std::string s(50001, 'c');
    const std::vector<std::int64_t> sizes = {4, 9, 100, 4095, 4096, 4097, 6000, 8191, 12500};
    for (const int order : {1, 2})
        for (const DfaSize& size : DfaFluctuations(SeriesOf(s), sizes, order, 2))
            EXPECT_EQ(size.F, 0.0) << "n " << size.n << " order " << order;
}

TEST(Dfa, AnAlternatingWalkStaysFlat) {
    // y = 1 0 1 0 ...: a quarter of variance about any line, whatever the box size.
    std::string s;
    for (int i = 0; i < 40000; ++i) s += i % 2 ? 'g' : 'c';
    DfaOptions options;
    options.threads = 4;
    std::vector<DfaResult> results;
    DfaAnalysis analysis(options, [&](DfaResult&& r) { results.push_back(std::move(r)); });
    analysis.BeginRecord({"alternating", 1});
    analysis.Characters(s.data(), s.size());
    analysis.EndRecord();
    ASSERT_EQ(results.size(), 1u);
    for (const DfaSize& size : results[0].sizes) EXPECT_NEAR(size.F, 0.5, 0.5 / size.n);
    EXPECT_NEAR(*results[0].fit.alpha, 0.0, 0.01);
}

TEST(Dfa, AgreesWithAPlainFitOnRandomWalks) {
    std::mt19937 random(7);
    for (const double up_share : {0.5, 0.97}) {  // A drifting walk tests the cancellation.
        std::string s(30000, 'a');
        std::vector<int> steps;
        for (char& c : s) {
            const bool up = std::bernoulli_distribution(up_share)(random);
            c = up ? "cCtT"[random() % 4] : "aAgG"[random() % 4];
            steps.push_back(up ? 1 : -1);
        }
        const std::vector<std::int64_t> sizes = {4,  5,  7,    8,    9,    15,   16,   17,   63,
                                                 64, 65, 1000, 4096, 4097, 5000, 9999, 15000};
        for (const int order : {1, 2}) {
            const std::vector<DfaSize> got = DfaFluctuations(SeriesOf(s), sizes, order, 3);
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                const double want = walk_oracles::F(steps, sizes[k], order);
                EXPECT_NEAR(got[k].F, want, 1e-10 * want)
                    << "n " << sizes[k] << " order " << order << " up " << up_share;
            }
        }
    }
}

TEST(Dfa, ExactForBoxesOfMillionsOfPoints) {
    // A walk that drifts up 0.94 a step: almost all of y is the trend, so any rounding
    // before the residuals are taken would swamp them.
    std::mt19937 random(12);
    const std::int64_t N = std::int64_t{1} << 22;
    std::string s(N, 'a');
    std::vector<int> steps(N);
    for (std::int64_t i = 0; i < N; ++i) {
        steps[i] = std::bernoulli_distribution(0.97)(random) ? 1 : -1;
        s[i] = steps[i] > 0 ? 't' : 'g';
    }
    const DfaSeries series = SeriesOf(s);
    for (const int order : {1, 2})
        for (const DfaSize& size : DfaFluctuations(series, {N / 3, N}, order, 4)) {
            const double want = walk_oracles::F(steps, size.n, order);
            EXPECT_NEAR(size.F, want, 1e-10 * want) << "n " << size.n << " order " << order;
        }
    // 400 million steps up: the residuals' scaled sum is 0 exactly, at 230 bits.
    DfaSeries up("ct");
    const std::string block(1 << 20, 'c');
    for (int i = 0; i < 400; ++i) up.Append(block.data(), block.size());
    for (const int order : {1, 2})
        for (const DfaSize& size : DfaFluctuations(up, {up.size() / 2 + 1, up.size()}, order, 8))
            EXPECT_EQ(size.F, 0.0) << "n " << size.n << " order " << order;
}

// Nor on how the characters are handed over and packed: on one thread or several, in pieces of
// any size, other characters among them.
// F(n) of detrended fluctuation analysis (Peng et al., Phys. Rev. E 49, 1685 (1994)) from the
// exact scaled residual of each box, its moments summed point by point: the residual of the
// least-squares fit by the discrete orthogonal (Gram) polynomials is c - a^2/n
// - 3 z^2 / (n (n^2-1)) [- 5 q^2 / (n (n^2-1) (n^2-4)) for order 2].
double ExactF(const std::vector<int>& steps, std::int64_t n, int order) {
    using analysis::Int128;
    using analysis::Int256;
    const std::int64_t boxes = static_cast<std::int64_t>(steps.size()) / n;
    Int256 sum;
    for (std::int64_t box = 0; box < boxes; ++box) {
        Int128 a = 0, b = 0, c = 0, d = 0, y = 0;
        for (std::int64_t t = 0; t < n; ++t) {
            y += steps[static_cast<std::size_t>(box * n + t)];
            a += y, b += t * y, c += y * y, d += Int128{t} * t * y;
        }
        const Int128 x = n * c - a * a, z = 2 * b - (n - 1) * a;
        const Int128 q = 6 * d - 6 * (n - 1) * b + Int128{n - 1} * (n - 2) * a;
        const Int256 n2m1 = Int128{n} * n - 1, n2m4 = Int128{n} * n - 4;
        sum += order == 1
                   ? Int256(x) * n2m1 - Int256(3) * z * z
                   : Int256(x) * n2m1 * n2m4 - Int256(3) * z * z * n2m4 - Int256(5) * Int256(q) * q;
    }
    const long double ln = static_cast<long double>(n);
    const long double scale = ln * (ln * ln - 1) * (order == 2 ? ln * ln - 4 : 1);
    return static_cast<double>(std::sqrt(std::max(0.0L, sum.ToLongDouble()) / scale /
                                         (ln * static_cast<long double>(boxes))));
}

// Long boxes take their moments from the walk's running sums, wherever they begin and end
// among them: exactly those of their points.
TEST(Dfa, LongBoxesGiveTheExactFluctuation) {
    std::mt19937 random(5);
    std::string s(60000, 'a');
    std::vector<int> steps;
    for (char& c : s) {
        const bool up = std::bernoulli_distribution(0.9)(random);
        c = up ? 't' : 'g';
        steps.push_back(up ? 1 : -1);
    }
    const std::vector<std::int64_t> sizes = {4095, 4096, 4097, 6000, 8191, 10001, 30000};
    for (const int order : {1, 2}) {
        const std::vector<DfaSize> got = DfaFluctuations(SeriesOf(s), sizes, order, 3);
        for (std::size_t k = 0; k < sizes.size(); ++k)
            EXPECT_EQ(got[k].F, ExactF(steps, sizes[k], order))
                << "n " << sizes[k] << " order " << order;
    }
}

TEST(Dfa, ResultsDoNotDependOnTheThreadCountOrThePieces) {
    std::mt19937 random(11);
    std::string s(200000, 'a');
    for (char& c : s) c = "acgtn"[random() % 5];
    const std::vector<std::int64_t> sizes = analysis::DfaBoxSizes(8, 50000, 24);
    const std::vector<DfaSize> one = DfaFluctuations(SeriesOf(s), sizes, 2, 1);
    for (const unsigned threads : {2u, 5u, 16u}) {
        const std::vector<DfaSize> many = DfaFluctuations(SeriesOf(s), sizes, 2, threads);
        for (std::size_t k = 0; k < sizes.size(); ++k) EXPECT_EQ(one[k].F, many[k].F);
    }
    for (const std::size_t piece_chars : {std::size_t{1}, std::size_t{63}, std::size_t{1000}}) {
        DfaOptions options;
        options.order = 2;
        options.max_box = 50000;
        options.threads = piece_chars == 1 ? 1 : 4;
        options.piece_chars = piece_chars;
        std::vector<DfaResult> results;
        DfaAnalysis analysis(options, [&](DfaResult&& r) { results.push_back(std::move(r)); });
        analysis.BeginRecord({"r", 1});
        for (std::size_t at = 0; at < s.size(); at += 777)
            analysis.Characters(s.data() + at, std::min<std::size_t>(777, s.size() - at));
        analysis.EndRecord();
        ASSERT_EQ(results.size(), 1u);
        ASSERT_EQ(results[0].sizes.size(), sizes.size());
        for (std::size_t k = 0; k < sizes.size(); ++k)
            EXPECT_EQ(results[0].sizes[k].F, one[k].F) << "pieces of " << piece_chars;
    }
}

TEST(Dfa, CharactersThatAreNotBasesAreLeftOut) {
    const DfaSeries plain = SeriesOf("ccagt");
    const DfaSeries mixed = SeriesOf("cNc-aRgxT", "ct");
    ASSERT_EQ(mixed.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mixed.Up(i), plain.Up(i));
    EXPECT_EQ(SeriesOf("ag", "ag").Up(0), true);
}

TEST(Dfa, BoxSizesAreSpreadEvenlyOnALogScale) {
    EXPECT_EQ(analysis::DfaBoxSizes(8, 1000, 4), (std::vector<std::int64_t>{8, 40, 200, 1000}));
    // Neighbours that round alike stand once.
    EXPECT_EQ(analysis::DfaBoxSizes(4, 6, 5), (std::vector<std::int64_t>{4, 5, 6}));
    EXPECT_EQ(analysis::DfaBoxSizes(8, 8, 3), (std::vector<std::int64_t>{8}));
}

TEST(Dfa, OptionErrors) {
    const struct {
        int order;
        std::int64_t min_box;
        std::optional<std::int64_t> max_box;
        int sizes;
        std::string error;
    } cases[] = {
        {1, 3, std::nullopt, 2, ""},
        {2, 4, 4, 24, ""},
        {3, 8, std::nullopt, 24, "--order must be 1 or 2"},
        {1, 2, std::nullopt, 24, "--min-box must be at least 3 for order 1"},
        {2, 3, std::nullopt, 24, "--min-box must be at least 4 for order 2"},
        {1, 8, 7, 24, "--max-box must be at least --min-box (8)"},
        {1, 8, std::nullopt, 1, "--sizes must be at least 2"},
    };
    for (const auto& c : cases) {
        DfaOptions options;
        options.order = c.order, options.min_box = c.min_box, options.max_box = c.max_box;
        options.size_count = c.sizes;
        EXPECT_EQ(analysis::DfaOptionsError(options), c.error);
    }
}

std::vector<DfaResult> Analyse(const DfaOptions& options, const std::vector<std::string>& records) {
    std::vector<DfaResult> results;
    DfaAnalysis analysis(options, [&](DfaResult&& r) { results.push_back(std::move(r)); });
    for (std::size_t i = 0; i < records.size(); ++i) {
        analysis.BeginRecord({"r" + std::to_string(i + 1), static_cast<int>(i + 1)});
        // In pieces that do not fall on word boundaries of the packed series.
        for (std::size_t at = 0; at < records[i].size(); at += 1000)
            analysis.Characters(records[i].data() + at,
                                std::min<std::size_t>(1000, records[i].size() - at));
        analysis.EndRecord();
    }
    return results;
}

TEST(Dfa, SeriesTooShortOrShorterThanTheLargestBox) {
    DfaOptions options;  // min box 8: at least 32 bases.
    const std::vector<DfaResult> results =
        Analyse(options, {std::string(31, 'c') + "nnnn", std::string(32, 'c')});
    EXPECT_EQ(results[0].problem, DfaResult::Problem::kTooShort);
    EXPECT_EQ(results[0].bases, 31);
    EXPECT_EQ(results[1].problem, DfaResult::Problem::kNone);
    EXPECT_EQ(results[1].sizes.size(), 1u);  // 8 only: the default largest box is 32 / 4.
    options.max_box = 33;
    EXPECT_EQ(Analyse(options, {std::string(32, 'c')})[0].problem,
              DfaResult::Problem::kMaxBeyondSeries);
}

TEST(Dfa, UncorrelatedStepsGiveAHalf) {
    std::mt19937_64 random(2026);
    std::string s(1 << 22, 'a');
    for (std::size_t i = 0; i < s.size(); i += 64) {
        const std::uint64_t bits = random();
        for (std::size_t j = 0; j < 64; ++j) s[i + j] = (bits >> j) & 1 ? 'c' : 'g';
    }
    DfaOptions options;
    options.threads = 8;
    const DfaResult r = Analyse(options, {s})[0];
    EXPECT_EQ(r.sizes.size(), 24u);
    EXPECT_NEAR(*r.fit.alpha, 0.5, 0.05);
    EXPECT_GT(*r.fit.r2, 0.99);
}

// In-place radix-2 FFT, size a power of two.
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> unit(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t k = 0; k < len / 2; ++k, w *= unit) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Fractional Gaussian noise of Hurst exponent h, by circulant embedding (Davies and Harte):
// the eigenvalues of the circulant of the autocovariance weight complex white noise, whose
// transform has the wanted covariance in its real part.
std::vector<double> FractionalGaussianNoise(std::size_t n, double h, std::mt19937_64& random) {
    const auto gamma = [h](double k) {
        return 0.5 *
               (std::pow(k + 1, 2 * h) - 2 * std::pow(k, 2 * h) + std::pow(std::abs(k - 1), 2 * h));
    };
    const std::size_t m = 2 * n;
    std::vector<std::complex<double>> c(m);
    for (std::size_t k = 0; k <= n; ++k) c[k] = gamma(static_cast<double>(k));
    for (std::size_t k = n + 1; k < m; ++k) c[k] = c[m - k];
    Fft(c);
    std::normal_distribution<double> normal;
    for (std::size_t k = 0; k < m; ++k)
        c[k] = std::sqrt(std::max(0.0, c[k].real()) / static_cast<double>(m)) *
               std::complex<double>(normal(random), normal(random));
    Fft(c);
    std::vector<double> noise(n);
    for (std::size_t k = 0; k < n; ++k) noise[k] = c[k].real();
    return noise;
}

TEST(Dfa, LongRangeCorrelatedStepsGiveTheirHurstExponent) {
    std::mt19937_64 random(8);
    const std::vector<double> noise = FractionalGaussianNoise(1 << 21, 0.8, random);
    std::string s;
    for (const double x : noise) s += x > 0 ? 't' : 'a';
    DfaOptions options;
    options.threads = 8;
    const DfaResult r = Analyse(options, {s})[0];
    EXPECT_NEAR(*r.fit.alpha, 0.8, 0.08);
}

TEST(Dfa, FitOverAChosenRange) {
    std::vector<DfaSize> sizes = {{10, 0, 1.0}, {100, 0, 10.0}, {1000, 0, 1000.0}, {10000, 0, 0}};
    // Only 10 and 100 lie in 1:500: slope 1 through (1, 0) and (2, 1); two points, no error.
    const analysis::DfaFit two = analysis::FitDfaLine(sizes, std::make_pair(1, 500));
    EXPECT_DOUBLE_EQ(*two.alpha, 1.0);
    EXPECT_DOUBLE_EQ(*two.intercept, -1.0);
    EXPECT_FALSE(two.alpha_stderr);
    EXPECT_DOUBLE_EQ(*two.r2, 1.0);
    // All: the F = 0 size is left out; three points off a line.
    const analysis::DfaFit all = analysis::FitDfaLine(sizes, std::nullopt);
    EXPECT_DOUBLE_EQ(*all.alpha, 1.5);
    EXPECT_NEAR(*all.alpha_stderr, std::sqrt(1.0 / 6 / 2), 1e-12);
    EXPECT_FALSE(analysis::FitDfaLine(sizes, std::make_pair(20, 50)).alpha);
}

}  // namespace
