// quorvel.profile: the genome profile that a read set's k-mer spectrum tells, fitted by the
// analysis the profile command runs, to the spectrum of the reads counted here or to a
// count-of-counts histogram given.
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/kmers/kmer_summary.h"
#include "analysis/kmers/kmers.h"
#include "analysis/profile/genome_profile.h"
#include "analysis/profile/histogram_file.h"
#include "analysis_view/profile_renderer.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/errors.h"
#include "python/inputs.h"
#include "python/interruptible.h"
#include "python/pictures.h"
#include "records/read_records.h"

namespace py = pybind11;

namespace pyquorvel {
namespace {

struct ProfileFit {
    std::vector<analysis::HistogramBin> bins;
    analysis::GenomeProfile profile;
};

// The pooled canonical spectrum of every input, as one count of all of them.
std::vector<analysis::HistogramBin> CountSpectrum(std::vector<NamedSource>& inputs,
                                                  const analysis::KmerSettings& settings,
                                                  const StopFlag& stop) {
    std::vector<analysis::HistogramBin> bins;
    analysis::KmerSettings stoppable = settings;
    stoppable.abandon = &stop;
    analysis::KmerCounter counter(stoppable, [&](analysis::KmerSpectrum&& spectrum) {
        bins = analysis::Histogram(spectrum.counts, settings.threads);
    });
    for (NamedSource& named : inputs) {
        StoppableSource source(std::move(named.source), stop);
        const int before = counter.Records();
        const records::ReadReport report =
            records::ReadRecords(source, counter, records::ReadOptions{settings.threads});
        if (stop) return bins;
        if (!(source.CurrentIdentity() == source.Identity())) ThrowChanged(named.name);
        if (!report.error.empty()) ThrowReadFailure(named.name, report.error);
        if (counter.Records() == before) {
            const std::string why = report.records.empty() || report.records[0].problem.empty()
                                        ? "no sequence found"
                                        : report.records[0].problem;
            ThrowFileFailure(ErrorKind::kNotSequence, named.name, why);
        }
    }
    counter.Finish();
    return bins;
}

// One row a fitted count: the words seen that often, the model's words and its parts.
py::array ModelRows(const ProfileFit& fit) {
    const analysis::GenomeProfile& profile = fit.profile;
    const Records records = NewRecords({{"count", "<u8"}, {"kmers", "<u8"}, {"model", "<f8"},
                                        {"errors", "<f8"}, {"peak1", "<f8"}, {"peak2", "<f8"},
                                        {"peak3", "<f8"}, {"peak4", "<f8"}},
                                       profile.model.size());
    std::size_t bin = 0;
    for (std::size_t i = 0; i < profile.model.size(); ++i) {
        const std::uint64_t count = i + 1;
        while (bin < fit.bins.size() && fit.bins[bin].count < count) ++bin;
        const std::uint64_t kmers =
            bin < fit.bins.size() && fit.bins[bin].count == count ? fit.bins[bin].kmers : 0;
        const analysis::ProfileDensity& density = profile.model[i];
        const double values[] = {density.Total(), density.error, density.peaks[0],
                                 density.peaks[1], density.peaks[2], density.peaks[3]};
        char* row = records.Row(i);
        std::memcpy(row + records.offsets[0], &count, 8);
        std::memcpy(row + records.offsets[1], &kmers, 8);
        for (std::size_t j = 0; j < 6; ++j) std::memcpy(row + records.offsets[2 + j], &values[j], 8);
    }
    return records.array;
}

// An estimate as Python sees it: None where the fit gives no finite number.
std::optional<double> Finite(double value) {
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

void BindProfile(py::module_& module) {
    py::class_<ProfileFit, std::shared_ptr<ProfileFit>> fit(module, "ProfileFit");
    fit.def_property_readonly("k", [](const ProfileFit& f) { return f.profile.settings.k; })
        .def_property_readonly("fitted_counts", [](const ProfileFit& f) { return f.profile.fitted_counts; })
        .def("rows", &ModelRows)
        .def("draw",
             [](const ProfileFit& f, const std::string& path, const std::string& title) {
                 py::gil_scoped_release release;
                 WritePicture(path, GenomeProfileExtent(),
                              [&](CDC& dc) { DrawGenomeProfile(dc, title, f.bins, f.profile); });
             },
             py::arg("path"), py::arg("title"));
    const std::pair<const char*, analysis::Estimate analysis::GenomeProfile::*> estimates[] = {
        {"kmer_coverage", &analysis::GenomeProfile::coverage},
        {"haploid_length", &analysis::GenomeProfile::haploid_length},
        {"unique_length", &analysis::GenomeProfile::unique_length},
        {"repeat_length", &analysis::GenomeProfile::repeat_length},
        {"heterozygosity_percent", &analysis::GenomeProfile::heterozygosity},
        {"duplication", &analysis::GenomeProfile::duplication},
        {"error_kmer_fraction", &analysis::GenomeProfile::error_fraction},
        {"error_rate", &analysis::GenomeProfile::error_rate},
        {"dispersion", &analysis::GenomeProfile::dispersion}};
    for (const auto& [name, member] : estimates) {
        fit.def_property_readonly(name, [member](const ProfileFit& f) {
            return Finite((f.profile.*member).value);
        });
        fit.def_property_readonly((std::string(name) + "_se").c_str(), [member](const ProfileFit& f) {
            return Finite((f.profile.*member).error);
        });
    }
    fit.def_property_readonly("model_fit_percent", [](const ProfileFit& f) { return Finite(f.profile.model_fit); })
        .def_property_readonly("residual", [](const ProfileFit& f) { return Finite(f.profile.residual); });
    module.def(
        "profile",
        [](const std::vector<std::string>& paths, const std::optional<std::string>& sequence,
           std::optional<std::vector<std::pair<std::uint64_t, std::uint64_t>>> histogram,
           bool histogram_file, const std::string& name, std::optional<int> k, int ploidy,
           std::uint64_t fit_max, int threads) {
            auto result = std::make_shared<ProfileFit>();
            analysis::ProfileSettings settings{k.value_or(21), ploidy, fit_max};
            std::vector<NamedSource> inputs;
            bool have_bins = histogram.has_value();  // Else the inputs' words are counted.
            if (histogram) {
                for (const auto& [count, kmers] : *histogram) result->bins.push_back({count, kmers});
            } else {
                inputs = OpenSources(paths, sequence, "<sequence>");
            }
            RunInterruptibly([&](const StopFlag& stop) {
                if (!have_bins && !sequence && paths.size() == 1) {
                    // A lone FILE whose beginning reads as a histogram is one, as for the
                    // profile command; else it is opened afresh and counted.
                    const std::string& path = paths[0];
                    std::string head;
                    input::Source& source = *inputs[0].source;
                    if (!analysis::ReadMore(source, head, analysis::kHistogramHeadBytes))
                        ThrowReadFailure(path, source.Error());
                    if (histogram_file || analysis::LooksLikeHistogram(head)) {
                        analysis::HistogramInput read;
                        if (const auto problem = analysis::ReadHistogramFile(source, head, read))
                            ThrowFileFailure(ErrorKind::kUnreadable, path, *problem);
                        if (read.k && k && *read.k != *k)
                            throw Failure(ErrorKind::kUsage,
                                          "profile: -k " + std::to_string(*k) +
                                              " differs from the k = " + std::to_string(*read.k) +
                                              " of the histogram");
                        if (read.k) settings.k = *read.k;
                        result->bins = std::move(read.bins);
                        have_bins = true;
                    } else {
                        inputs = OpenSources(paths, std::nullopt, "<sequence>");
                    }
                }
                if (!have_bins) {
                    analysis::KmerSettings counting;
                    counting.k = settings.k;
                    counting.canonical = true;
                    counting.threads = threads;
                    result->bins = CountSpectrum(inputs, counting, stop);
                    if (stop) return;
                }
                settings.abandon = &stop;
                analysis::ProfileOutcome outcome = analysis::FitGenomeProfile(result->bins, settings);
                if (stop) return;
                if (!outcome.refusal.empty())
                    throw Failure(
                        ErrorKind::kUnreadable,
                        FileMessage(name, "no genome profile: " + input::Escaped(outcome.refusal)));
                result->profile = std::move(outcome.profile);
            });
            return result;
        },
        py::arg("paths"), py::arg("sequence"), py::arg("histogram"), py::arg("histogram_file"),
        py::arg("name"), py::arg("k"), py::arg("ploidy"), py::arg("fit_max"), py::arg("threads"));
}

}  // namespace pyquorvel
