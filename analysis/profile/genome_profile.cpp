#include "analysis/profile/genome_profile.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace analysis {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The fewest counts holding words that a fit is tried on, and the lowest count the tallest
// peak may stand at: below either, errors and genome cannot be told apart.
constexpr std::size_t kFewestCounts = 12;
constexpr std::size_t kLowestPeak = 4;
// The tallest count beyond the error slope must stand this much above the slope's lowest.
constexpr double kPeakRise = 1.25;
// Fits whose squared residuals exceed the closest fit's by less than this many times its
// residual variance are as close as the counts' noise can tell.
constexpr double kEqualFit = 4;
// Heterozygosity beyond which two haplotypes would share hardly a word.
constexpr double kMostHeterozygosity = 0.25;

// The fit works on unbounded parameters: logarithms of the positive ones and logits of the
// fractions, so that no step of the search leaves the model's domain. A haploid genome has
// no heterozygosity parameter.
struct Layout {
    int ploidy;
    int Size() const { return ploidy == 2 ? 7 : 6; }
};

double Logistic(double x) { return 1 / (1 + std::exp(-x)); }
double Logit(double p) { return std::log(p / (1 - p)); }
double Bounded(double x, double low, double high) { return std::clamp(x, low, high); }

ProfileParameters Decode(const double* theta, Layout layout) {
    ProfileParameters p;
    int i = 0;
    p.coverage = std::exp(Bounded(theta[i++], -5, 20));
    p.length = std::exp(Bounded(theta[i++], -5, 50));
    p.heterozygosity = layout.ploidy == 2 ? Logistic(Bounded(theta[i++], -40, 40)) : 0;
    p.duplication = Logistic(Bounded(theta[i++], -40, 40));
    p.dispersion = std::exp(Bounded(theta[i++], -25, 8));
    p.error_scale = std::exp(Bounded(theta[i++], -30, 60));
    p.error_slope = theta[i++];
    return p;
}

std::vector<double> Encode(const ProfileParameters& p, Layout layout) {
    std::vector<double> theta = {std::log(p.coverage), std::log(p.length)};
    if (layout.ploidy == 2) theta.push_back(Logit(p.heterozygosity));
    theta.push_back(Logit(p.duplication));
    theta.push_back(std::log(p.dispersion));
    theta.push_back(std::log(p.error_scale));
    theta.push_back(p.error_slope);
    return theta;
}

// The spectrum as the fit sees it: distinct words at counts 1 to the highest fitted.
struct FitData {
    std::vector<double> words;  // words[c - 1]: distinct words seen c times.
    Layout layout;
    int k;
    const std::atomic<bool>* abandon = nullptr;  // Ends the search when it reads true.
    bool Abandoned() const { return abandon != nullptr && abandon->load(); }
};

// Each count's residual is weighted by the count, so that it is measured in word copies
// rather than distinct words: the few counts of the error slope hold the most distinct
// words but say least about the genome.
double Weight(std::size_t c) { return static_cast<double>(c); }

int Residuals(const gsl_vector* theta, void* data, gsl_vector* f) {
    const auto& fit = *static_cast<const FitData*>(data);
    if (fit.Abandoned()) {
        // GSL's driver goes on through a failed evaluation, at a cost of a factorisation a
        // step; residuals of 0 are a perfect fit instead, which its next test ends on.
        gsl_vector_set_zero(f);
        return GSL_SUCCESS;
    }
    const ProfileParameters p = Decode(gsl_vector_const_ptr(theta, 0), fit.layout);
    for (std::size_t i = 0; i < fit.words.size(); ++i) {
        const std::size_t c = i + 1;
        const double model = ProfileModel(p, fit.layout.ploidy, fit.k, static_cast<double>(c)).Total();
        double r = Weight(c) * (model - fit.words[i]);
        if (!std::isfinite(r)) r = 1e300;  // Steers the search back from overflow.
        gsl_vector_set(f, i, r);
    }
    return GSL_SUCCESS;
}

struct FitResult {
    std::vector<double> theta;
    std::vector<double> covariance;  // Size x Size, of theta, row by row.
    double cost = 0;                 // Weighted sum of squared residuals.
};

// One Levenberg-Marquardt search from `start`; nothing when it fails to converge.
std::optional<FitResult> Search(FitData& data, const std::vector<double>& start) {
    const std::size_t n = data.words.size();
    const std::size_t p = start.size();
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = Residuals;
    fdf.df = nullptr;  // Jacobian by finite differences.
    fdf.fvv = nullptr;
    fdf.n = n;
    fdf.p = p;
    fdf.params = &data;
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.trs = gsl_multifit_nlinear_trs_lm;
    parameters.scale = gsl_multifit_nlinear_scale_more;
    gsl_multifit_nlinear_workspace* work =
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, n, p);
    if (work == nullptr) return std::nullopt;
    gsl_vector_const_view x0 = gsl_vector_const_view_array(start.data(), p);
    std::optional<FitResult> result;
    int info = 0;
    if (gsl_multifit_nlinear_init(&x0.vector, &fdf, work) == GSL_SUCCESS) {
        const int status =
            gsl_multifit_nlinear_driver(400, 1e-10, 1e-12, 1e-12, nullptr, nullptr, &info, work);
        // No further progress from a point that can no longer be bettered counts as done.
        if (status == GSL_SUCCESS || status == GSL_ENOPROG) {
            FitResult fit;
            const gsl_vector* x = gsl_multifit_nlinear_position(work);
            fit.theta.assign(x->data, x->data + p);
            const gsl_vector* f = gsl_multifit_nlinear_residual(work);
            gsl_blas_ddot(f, f, &fit.cost);
            gsl_matrix* covariance = gsl_matrix_alloc(p, p);
            gsl_multifit_nlinear_covar(gsl_multifit_nlinear_jac(work), 0.0, covariance);
            const double scale = n > p ? fit.cost / static_cast<double>(n - p) : kNaN;
            fit.covariance.resize(p * p);
            for (std::size_t i = 0; i < p * p; ++i) fit.covariance[i] = covariance->data[i] * scale;
            gsl_matrix_free(covariance);
            if (std::isfinite(fit.cost)) result = std::move(fit);
        }
    }
    gsl_multifit_nlinear_free(work);
    return result;
}

// A quantity of the fitted parameters with its standard error by the delta method, the
// gradient taken by central differences.
Estimate Propagate(const FitResult& fit, const std::function<double(const double*)>& quantity) {
    const std::size_t p = fit.theta.size();
    Estimate estimate{quantity(fit.theta.data()), 0};
    std::vector<double> gradient(p);
    std::vector<double> theta = fit.theta;
    for (std::size_t i = 0; i < p; ++i) {
        const double h = 1e-6 * std::max(1.0, std::abs(theta[i]));
        theta[i] = fit.theta[i] + h;
        const double up = quantity(theta.data());
        theta[i] = fit.theta[i] - h;
        const double down = quantity(theta.data());
        theta[i] = fit.theta[i];
        gradient[i] = (up - down) / (2 * h);
    }
    double variance = 0;
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j < p; ++j)
            variance += gradient[i] * fit.covariance[i * p + j] * gradient[j];
    estimate.error = variance >= 0 ? std::sqrt(variance) : kNaN;
    return estimate;
}

// Where the error slope ends (the first count whose words do not fall further) and the
// tallest count beyond it; nothing when the words only fall.
struct Landmarks {
    std::size_t valley;
    std::size_t peak;
};

std::optional<Landmarks> FindLandmarks(const std::vector<double>& words) {
    std::size_t valley = 0;
    while (valley + 1 < words.size() && words[valley + 1] < words[valley]) ++valley;
    if (valley + 1 >= words.size()) return std::nullopt;
    std::size_t peak = valley + 1;
    for (std::size_t i = peak; i < words.size(); ++i)
        if (words[i] > words[peak]) peak = i;
    return Landmarks{valley + 1, peak + 1};
}

ProfileOutcome Refuse(std::string why) { return {GenomeProfile{}, std::move(why)}; }

}  // namespace

ProfileOutcome FitGenomeProfile(const std::vector<HistogramBin>& histogram,
                                const ProfileSettings& settings) {
    const Layout layout{settings.ploidy};
    FitData data{{}, layout, settings.k, settings.abandon};
    double copies = 0;  // Every counted word, errors and genome, at any count.
    std::size_t filled = 0;
    for (const HistogramBin& bin : histogram) {
        copies += static_cast<double>(bin.count) * static_cast<double>(bin.kmers);
        if (bin.count == 0 || bin.count > settings.fit_max || bin.kmers == 0) continue;
        if (data.words.size() < bin.count) data.words.resize(bin.count, 0.0);
        data.words[bin.count - 1] = static_cast<double>(bin.kmers);
        ++filled;
    }
    const std::string up_to = " up to count " + std::to_string(settings.fit_max);
    if (filled < kFewestCounts)
        return Refuse("too few points: words at " + std::to_string(filled) + " counts" + up_to +
                      ", the model needs at least " + std::to_string(kFewestCounts));
    const std::optional<Landmarks> landmarks = FindLandmarks(data.words);
    if (!landmarks) return Refuse("no peak above the error k-mers: the counts only fall");
    const double valley_words = data.words[landmarks->valley - 1];
    const double peak_words = data.words[landmarks->peak - 1];
    if (peak_words < kPeakRise * valley_words)
        return Refuse("no peak above the error k-mers: the spectrum is flat after count " +
                      std::to_string(landmarks->valley));
    if (landmarks->peak < kLowestPeak)
        return Refuse("coverage too low: the spectrum peaks at count " +
                      std::to_string(landmarks->peak) + ", too close to the error k-mers");
    if (data.words.size() < landmarks->peak + landmarks->peak / 2)
        return Refuse("too few points beyond the peak at count " + std::to_string(landmarks->peak) +
                      up_to);

    // The genome's word copies, roughly: everything beyond the error slope.
    double genome_copies = 0;
    for (std::size_t c = landmarks->valley; c <= data.words.size(); ++c)
        genome_copies += static_cast<double>(c) * data.words[c - 1];
    const double first = data.words[0];
    const double second = data.words.size() > 1 && data.words[1] > 0 ? data.words[1] : first / 32;

    // The tallest peak is the homozygous one (2 lambda) of a diploid genome of low
    // heterozygosity, the heterozygous one (lambda) of a highly heterozygous one; each is
    // tried with a low and a high starting heterozygosity, and the closest fit is kept.
    std::vector<std::pair<double, double>> starts;  // Coverage, heterozygosity.
    const auto peak = static_cast<double>(landmarks->peak);
    if (layout.ploidy == 2) {
        for (double coverage : {peak / 2, peak})
            for (double heterozygosity : {0.002, 0.02}) starts.emplace_back(coverage, heterozygosity);
    } else {
        starts.emplace_back(peak, 0.0);
    }
    std::vector<FitResult> fits;
    for (const auto& [coverage, heterozygosity] : starts) {
        ProfileParameters start;
        start.coverage = coverage;
        start.length = genome_copies / (settings.ploidy * coverage);
        start.heterozygosity = heterozygosity;
        start.duplication = 0.01;
        start.dispersion = 0.1;
        start.error_scale = std::max(first, 1.0);
        start.error_slope = std::clamp(std::log2(std::max(first, 1.0) / second), 1.0, 30.0);
        if (std::optional<FitResult> fit = Search(data, Encode(start, layout))) fits.push_back(*fit);
        if (data.Abandoned()) return Refuse(kAbandoned);
    }
    if (fits.empty()) return Refuse("the model does not fit this spectrum: the fit did not converge");
    // Some spectra are told just as closely by two readings. A homozygous genome's one peak
    // is also the heterozygous peak of a genome whose haplotypes differ in nearly every word
    // (twice the coverage, half the length); a heterozygous genome's two peaks are also the
    // two-copy and four-copy peaks of a homozygous genome with much duplication (half the
    // coverage). Of the fits as close as the noise can tell, haplotypes that differ at more
    // than a base in four are not believed, and the least duplication is kept.
    const auto closest =
        std::min_element(fits.begin(), fits.end(), [](const auto& a, const auto& b) {
            return a.cost < b.cost;
        });
    const double free_counts =
        std::max(1.0, static_cast<double>(data.words.size()) - static_cast<double>(layout.Size()));
    const FitResult* best = &*closest;
    for (const FitResult& fit : fits) {
        const ProfileParameters candidate = Decode(fit.theta.data(), layout);
        const ProfileParameters chosen = Decode(best->theta.data(), layout);
        if (fit.cost > closest->cost * (1 + kEqualFit / free_counts)) continue;
        const bool believed = candidate.heterozygosity <= kMostHeterozygosity;
        const bool chosen_believed = chosen.heterozygosity <= kMostHeterozygosity;
        if ((believed && !chosen_believed) ||
            (believed == chosen_believed && candidate.duplication < chosen.duplication))
            best = &fit;
    }

    GenomeProfile profile;
    profile.settings = settings;
    profile.parameters = Decode(best->theta.data(), layout);
    const ProfileParameters& fitted = profile.parameters;
    if (!(fitted.coverage >= 1) ||
        static_cast<double>(data.words.size()) < settings.ploidy * fitted.coverage)
        return Refuse("the model does not fit this spectrum: its coverage " +
                      std::to_string(fitted.coverage) + " lies outside the fitted counts");

    const auto field = [&](double ProfileParameters::*member, double scale) {
        return Propagate(*best, [=](const double* theta) { return Decode(theta, layout).*member * scale; });
    };
    profile.coverage = field(&ProfileParameters::coverage, 1);
    profile.duplication = field(&ProfileParameters::duplication, 1);
    profile.dispersion = field(&ProfileParameters::dispersion, 1);
    profile.heterozygosity =
        layout.ploidy == 2 ? field(&ProfileParameters::heterozygosity, 100) : Estimate{0, kNaN};
    const std::size_t counts = data.words.size();
    const auto error_copies = [=](const ProfileParameters& p) {
        double sum = 0;
        for (std::size_t c = 1; c <= counts; ++c)
            sum += static_cast<double>(c) * p.error_scale * std::pow(static_cast<double>(c), -p.error_slope);
        return sum;
    };
    const auto error_fraction = [=](const double* theta) {
        return std::min(error_copies(Decode(theta, layout)) / copies, 1.0);
    };
    profile.error_fraction = Propagate(*best, error_fraction);
    // The genome's length is every word copy up to the highest fitted count that is not an
    // error, over the copies a haploid position gives: repeats of many copies count in full,
    // while what is seen more often still (organelles, contamination) is left out.
    double fitted_copies = 0;
    for (std::size_t c = 1; c <= counts; ++c) fitted_copies += static_cast<double>(c) * data.words[c - 1];
    const int ploidy = settings.ploidy;
    const auto haploid_length = [=](const double* theta) {
        const ProfileParameters p = Decode(theta, layout);
        return (fitted_copies - error_copies(p)) / (ploidy * p.coverage);
    };
    profile.haploid_length = Propagate(*best, haploid_length);
    // A search can end where the error term claims every copy counted, or more (a slope that
    // rises with the count, or a scale beyond the first count's words): no genome is left to
    // measure, and the fit is not believed.
    if (!(profile.haploid_length.value > 0) || !std::isfinite(profile.haploid_length.value))
        return Refuse("the model does not fit this spectrum: its error k-mers account for every "
                      "word copy up to count " + std::to_string(counts));
    const auto unique_length = [=](const double* theta) {
        const ProfileParameters p = Decode(theta, layout);
        return p.length * (1 - p.duplication);
    };
    profile.unique_length = Propagate(*best, unique_length);
    profile.repeat_length = Propagate(*best, [=](const double* theta) {
        return haploid_length(theta) - unique_length(theta);
    });
    const int k = settings.k;
    profile.error_rate = Propagate(*best, [=](const double* theta) {
        return 1 - std::pow(1 - error_fraction(theta), 1.0 / k);
    });

    double absolute = 0, squares = 0, total = 0;
    for (std::size_t c = 1; c <= counts; ++c) {
        profile.model.push_back(ProfileModel(fitted, layout.ploidy, k, static_cast<double>(c)));
        const double model = profile.model.back().Total();
        absolute += std::abs(model - data.words[c - 1]);
        squares += (model - data.words[c - 1]) * (model - data.words[c - 1]);
        total += data.words[c - 1];
    }
    profile.model_fit = 100 * std::max(0.0, 1 - absolute / total);
    const auto free = static_cast<double>(counts) - static_cast<double>(layout.Size());
    profile.residual = free > 0 ? std::sqrt(squares / free) : kNaN;
    profile.fitted_counts = counts;
    return {profile, ""};
}

}  // namespace analysis
