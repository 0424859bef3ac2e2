// quorvel.kmers: the k-mer spectrum of sequence inputs, counted by the analysis the kmers
// command runs; its rows, histogram and dense table as numpy arrays.
#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <thread>
#include <variant>

#include "analysis/kmers/kmer_code.h"
#include "analysis/kmers/kmer_merge.h"
#include "analysis/kmers/kmer_summary.h"
#include "analysis/kmers/kmer_table_reader.h"
#include "analysis/kmers/kmers.h"
#include "analysis_view/kmers_renderer.h"
#include "input/open_input.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/errors.h"
#include "python/inputs.h"
#include "python/interruptible.h"
#include "python/pictures.h"
#include "records/read_records.h"
#include "records/rna_letters.h"

namespace py = pybind11;

namespace pyquorvel {
namespace {

// One spectrum with the totals every result shows.
struct KmerResult {
    std::string file;
    analysis::KmerSpectrum spectrum;
    std::vector<analysis::HistogramBin> histogram;
    std::uint64_t distinct = 0;
    double entropy_bits = 0;
    int threads = 1;
};

using Results = std::vector<std::shared_ptr<KmerResult>>;

// `spectrum` of `file` with its histogram, distinct words and entropy.
std::shared_ptr<KmerResult> Summed(const std::string& file, analysis::KmerSpectrum&& spectrum,
                                   int threads) {
    auto result = std::make_shared<KmerResult>();
    result->file = file;
    result->spectrum = std::move(spectrum);
    result->threads = threads;
    result->histogram = analysis::Histogram(result->spectrum.counts, threads);
    for (const analysis::HistogramBin& bin : result->histogram) result->distinct += bin.kmers;
    result->entropy_bits = analysis::EntropyBits(result->histogram, result->spectrum.words);
    return result;
}

// One table to sum: a spectrum counted here, or the path of a file that the kmers command
// wrote (a counts file, TSV or JSON).
using MergePart = std::variant<std::shared_ptr<KmerResult>, std::string>;

// Adds the complete count table of `part` to `merge`: named "result N (FILE)" in messages.
void AddSpectrum(analysis::KmerMerge& merge, const KmerResult& part, std::size_t number) {
    const analysis::KmerSpectrum& spectrum = part.spectrum;
    const analysis::KmerTableTotals totals{spectrum.k,     spectrum.step,   spectrum.canonical,
                                           true,           spectrum.words,  spectrum.skipped};
    const auto fail = [&](const std::string& why, bool refused) {
        throw Failure(refused ? ErrorKind::kUsage : ErrorKind::kUnreadable,
                      "merge: result " + std::to_string(number) + " (" + Quoted(part.file) +
                          "): " + why);
    };
    if (const auto problem = merge.BeginTable(totals)) fail(problem->message, problem->refused);
    std::optional<std::string> problem;
    spectrum.counts.ForEach([&](std::uint64_t code, std::uint64_t count) {
        if (!problem) problem = merge.AddRow(code, count);
    });
    if (!problem) problem = merge.EndTable();
    if (problem) fail(*problem, false);
}

// The sum of `parts`, as the merge command sums complete count tables: named "merged". Files
// are read by the reader of the merge command, and fail with its messages.
std::shared_ptr<KmerResult> Merge(const std::vector<MergePart>& parts, int threads) {
    analysis::KmerSortLimits limits;
    limits.threads = threads;
    analysis::KmerMerge merge(limits);
    // As on the command line, a file that cannot be read is named as every such file is; a
    // table that cannot be summed with the others is refused as a usage of merge.
    const auto fail = [](const std::string& name, const std::string& why, bool refused) {
        if (!name.empty() && !refused) ThrowFileFailure(ErrorKind::kUnreadable, name, why);
        throw Failure(refused ? ErrorKind::kUsage : ErrorKind::kUnreadable,
                      "merge: " + (name.empty() ? "" : Quoted(name) + ": ") + why);
    };
    analysis::KmerSpectrum sum;
    RunInterruptibly([&](const StopFlag& stop) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (const auto* spectrum = std::get_if<std::shared_ptr<KmerResult>>(&parts[i])) {
                AddSpectrum(merge, **spectrum, i + 1);
                continue;
            }
            const std::string& path = std::get<std::string>(parts[i]);
            input::Opened opened = input::OpenInput(path);
            if (!opened)
                fail(path, opened.error.empty() ? "cannot be opened" : opened.error, false);
            auto source = std::make_unique<StoppableSource>(std::move(opened.source), stop);
            if (const auto problem = analysis::ReadKmerTables(std::move(source), path, merge)) {
                if (stop) return;
                fail(path, problem->message, problem->refused);
            }
        }
        const analysis::KmerTableTotals& first = merge.First();
        sum.k = first.k;
        sum.step = first.step;
        sum.canonical = first.canonical;
        sum.words = merge.Words();
        sum.skipped = merge.Skipped();
        sum.counts = first.k <= analysis::kDenseMaxK ? analysis::KmerCounts::Dense(first.k)
                                                     : analysis::KmerCounts::Hashed();
        if (!merge.Merge([&](const analysis::KmerRow& row) { sum.counts.Add(row.code, row.count); }) &&
            !stop)
            fail(merge.ErrorName(), merge.Error(), false);
    });
    return Summed("merged", std::move(sum), threads);
}

Results Count(const std::vector<std::string>& paths, const std::optional<std::string>& sequence,
              const analysis::KmerSettings& settings, bool rna) {
    std::vector<NamedSource> inputs = OpenSources(paths, sequence, "<sequence>");
    Results results;
    RunInterruptibly([&](const StopFlag& stop) {
        analysis::KmerSettings stoppable = settings;
        stoppable.abandon = &stop;
        for (NamedSource& named : inputs) {
            StoppableSource source(std::move(named.source), stop);
            analysis::KmerCounter counter(stoppable, [&](analysis::KmerSpectrum&& spectrum) {
                results.push_back(Summed(named.name, std::move(spectrum), settings.threads));
            });
            // rna=True reads U as T, as --rna does.
            records::RnaAsDnaSink as_dna(counter);
            records::SequenceSink& sink =
                rna ? static_cast<records::SequenceSink&>(as_dna) : counter;
            const records::ReadReport report =
                records::ReadRecords(source, sink, records::ReadOptions{settings.threads});
            if (stop) return;
            if (!(source.CurrentIdentity() == source.Identity())) ThrowChanged(named.name);
            if (!report.error.empty()) ThrowReadFailure(named.name, report.error);
            if (counter.Records() == 0) {
                const std::string why = report.records.empty() || report.records[0].problem.empty()
                                            ? "no sequence found"
                                            : report.records[0].problem;
                ThrowFileFailure(ErrorKind::kNotSequence, named.name, why);
            }
            counter.Finish();
        }
    });
    return results;
}

// Writes the text of `code`, its count and its frequency into `row`.
struct RowWriter {
    int k;
    double words;
    std::size_t count_at, frequency_at;
    void operator()(char* row, const analysis::KmerRow& kmer) const {
        static constexpr char kLetters[] = "acgt";
        std::uint64_t code = kmer.code;
        for (int j = k - 1; j >= 0; --j, code >>= 2) row[j] = kLetters[code & 3];
        const double frequency = static_cast<double>(kmer.count) / words;
        std::memcpy(row + count_at, &kmer.count, sizeof(std::uint64_t));
        std::memcpy(row + frequency_at, &frequency, sizeof(double));
    }
};

py::array Rows(const std::shared_ptr<KmerResult>& result, std::optional<std::uint64_t> top,
               std::uint64_t min_count, std::optional<std::uint64_t> max_count) {
    const int k = result->spectrum.k;
    const std::vector<Field> fields = {
        {"kmer", "S" + std::to_string(k)}, {"count", "<u8"}, {"frequency", "<f8"}};
    const double words = static_cast<double>(result->spectrum.words);
    if (!top && min_count <= 1 && !max_count) {
        // Every row: each written straight to its rank, without a list of rows between.
        const Records records = NewRecords(fields, result->distinct);
        const RowWriter write{k, words, records.offsets[1], records.offsets[2]};
        py::gil_scoped_release release;
        analysis::PlaceRankedRows(result->spectrum.counts, result->histogram, result->threads,
                                  [&](std::size_t rank, const analysis::KmerRow& row) {
                                      write(records.Row(rank), row);
                                  });
        return records.array;
    }
    std::vector<analysis::KmerRow> rows;
    {
        py::gil_scoped_release release;
        rows = analysis::RankedRows(result->spectrum.counts,
                                    analysis::RowChoice{top, min_count, max_count},
                                    result->threads);
    }
    const Records records = NewRecords(fields, rows.size());
    const RowWriter write{k, words, records.offsets[1], records.offsets[2]};
    py::gil_scoped_release release;
    ForSlices(rows.size(), result->threads, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) write(records.Row(i), rows[i]);
    });
    return records.array;
}

py::array Histogram(const KmerResult& result) {
    const Records records = NewRecords({{"count", "<u8"}, {"kmers", "<u8"}}, result.histogram.size());
    for (std::size_t i = 0; i < result.histogram.size(); ++i) {
        std::memcpy(records.Row(i) + records.offsets[0], &result.histogram[i].count, 8);
        std::memcpy(records.Row(i) + records.offsets[1], &result.histogram[i].kmers, 8);
    }
    return records.array;
}

py::array Dense(const std::shared_ptr<KmerResult>& result) {
    if (!result->spectrum.counts.IsDense())
        throw Failure(ErrorKind::kUsage, "dense() holds 4^k counts for k of 12 at most, not k = " +
                                             std::to_string(result->spectrum.k));
    return ViewOf(result->spectrum.counts.DenseCounters(), result);
}

// The picture --picture draws: the top words as bars, or the histogram.
void Draw(const KmerResult& result, const std::string& path, bool histogram,
          std::optional<std::uint64_t> top, std::uint64_t min_count,
          std::optional<std::uint64_t> max_count) {
    py::gil_scoped_release release;
    const std::string title = KmerPictureTitle(result.file, result.spectrum, histogram);
    if (histogram) {
        WritePicture(path, KmerHistogramExtent(),
                     [&](CDC& dc) { DrawKmerHistogram(dc, title, result.histogram); });
        return;
    }
    if (!top || *top > static_cast<std::uint64_t>(kMaxBars)) top = kMaxBars;
    const std::vector<analysis::KmerRow> rows =
        analysis::RankedRows(result.spectrum.counts, analysis::RowChoice{top, min_count, max_count});
    WritePicture(path, KmerBarsExtent(rows.size()),
                 [&](CDC& dc) { DrawKmerBars(dc, title, result.spectrum.k, rows); });
}

std::uint64_t CountOf(const KmerResult& result, const std::string& kmer) {
    const std::optional<std::uint64_t> code = analysis::KmerCode(kmer);
    if (!code || kmer.size() != static_cast<std::size_t>(result.spectrum.k)) return 0;
    return result.spectrum.counts.Count(*code);
}

}  // namespace

void BindKmers(py::module_& module) {
    py::class_<KmerResult, std::shared_ptr<KmerResult>>(module, "KmerSpectrum")
        .def_readonly("file", &KmerResult::file)
        .def_property_readonly("record", [](const KmerResult& r) { return r.spectrum.record.name; })
        .def_property_readonly("index", [](const KmerResult& r) { return r.spectrum.record.index; })
        .def_property_readonly("k", [](const KmerResult& r) { return r.spectrum.k; })
        .def_property_readonly("step", [](const KmerResult& r) { return r.spectrum.step; })
        .def_property_readonly("canonical", [](const KmerResult& r) { return r.spectrum.canonical; })
        .def_property_readonly("words", [](const KmerResult& r) { return r.spectrum.words; })
        .def_property_readonly("skipped", [](const KmerResult& r) { return r.spectrum.skipped; })
        .def_readonly("distinct", &KmerResult::distinct)
        .def_readonly("entropy_bits", &KmerResult::entropy_bits)
        .def("rows", &Rows, py::arg("top"), py::arg("min_count"), py::arg("max_count"))
        .def("histogram", &Histogram)
        .def("dense", &Dense)
        .def("count", &CountOf, py::arg("kmer"))
        .def("draw", &Draw, py::arg("path"), py::arg("histogram"), py::arg("top"),
             py::arg("min_count"), py::arg("max_count"));
    module.def(
        "kmers",
        [](const std::vector<std::string>& paths, const std::optional<std::string>& sequence, int k,
           int step, bool canonical, bool per_record, int threads, bool rna) {
            analysis::KmerSettings settings;
            settings.k = k;
            settings.step = step;
            settings.canonical = canonical;
            settings.per_record = per_record;
            settings.threads = threads;
            return Count(paths, sequence, settings, rna);
        },
        py::arg("paths"), py::arg("sequence"), py::arg("k"), py::arg("step"), py::arg("canonical"),
        py::arg("per_record"), py::arg("threads"), py::arg("rna"));
    module.def("merge", &Merge, py::arg("parts"), py::arg("threads"));
}

}  // namespace pyquorvel
