// quorvel.dfa: detrended fluctuation analysis of each record's walk, computed by the
// analysis the dfa command runs: F(n) over the box sizes and the fit of alpha.
#include <pybind11/stl.h>

#include "analysis/walk/dfa.h"
#include "analysis_view/dfa_renderer.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/errors.h"
#include "python/pictures.h"
#include "python/walk_reading.h"

namespace py = pybind11;

namespace pyquorvel {
namespace {

struct DfaRecord {
    std::string file;
    analysis::DfaResult result;
    analysis::DfaOptions options;
};

template <class Field>
std::vector<Field> Column(const DfaRecord& record, Field analysis::DfaSize::*field) {
    std::vector<Field> values;
    for (const analysis::DfaSize& size : record.result.sizes) values.push_back(size.*field);
    return values;
}

// Throws the Failure the command line reports for a record whose series is too short for
// the smallest boxes, or shorter than the largest box asked for.
void CheckProblem(const DfaRecord& record, const analysis::DfaOptions& options) {
    const analysis::DfaResult& r = record.result;
    if (r.problem == analysis::DfaResult::Problem::kTooShort)
        throw Failure(ErrorKind::kUnreadable,
                      FileMessage(record.file, "record " + Quoted(r.record.name) +
                                                   " has a series of " + std::to_string(r.bases) +
                                                   " bases, shorter than 4 * min box (" +
                                                   std::to_string(4 * options.min_box) + ")"));
    if (r.problem == analysis::DfaResult::Problem::kMaxBeyondSeries)
        throw Failure(ErrorKind::kUsage,
                      "dfa: --max-box " + std::to_string(*options.max_box) +
                          " is longer than the series of record " + Quoted(r.record.name) +
                          " in " + Quoted(record.file) + " (" + std::to_string(r.bases) +
                          " bases)");
}

}  // namespace

void BindDfa(py::module_& module) {
    py::class_<DfaRecord, std::shared_ptr<DfaRecord>>(module, "DfaRecord")
        .def_property_readonly("file", [](const DfaRecord& r) { return py::bytes(r.file); })
        .def_property_readonly("record", [](const DfaRecord& r) { return py::bytes(r.result.record.name); })
        .def_property_readonly("index", [](const DfaRecord& r) { return r.result.record.index; })
        .def_property_readonly("bases", [](const DfaRecord& r) { return r.result.bases; })
        .def_property_readonly("alpha", [](const DfaRecord& r) { return r.result.fit.alpha; })
        .def_property_readonly("alpha_stderr",
                               [](const DfaRecord& r) { return r.result.fit.alpha_stderr; })
        .def_property_readonly("intercept", [](const DfaRecord& r) { return r.result.fit.intercept; })
        .def_property_readonly("r2", [](const DfaRecord& r) { return r.result.fit.r2; })
        .def("draw",
             [](const DfaRecord& r, const std::string& path) {
                 py::gil_scoped_release release;
                 WritePicture(path, DfaPictureSize(),
                              [&](CDC& dc) { DrawDfa(dc, r.result, r.options); });
             },
             py::arg("path"))
        .def("n", [](const DfaRecord& r) { return ArrayOf(Column(r, &analysis::DfaSize::n)); })
        .def("boxes", [](const DfaRecord& r) { return ArrayOf(Column(r, &analysis::DfaSize::boxes)); })
        .def("F", [](const DfaRecord& r) { return ArrayOf(Column(r, &analysis::DfaSize::F)); });
    module.def(
        "dfa",
        [](const std::vector<std::string>& paths, const std::optional<std::string>& sequence,
           const std::string& up, int order, std::int64_t min_box,
           std::optional<std::int64_t> max_box, int sizes,
           std::optional<std::pair<std::int64_t, std::int64_t>> fit,
           const std::optional<std::string>& record, int threads, bool rna) {
            analysis::DfaOptions options;
            options.up = up;
            options.order = order;
            options.min_box = min_box;
            options.max_box = max_box;
            options.size_count = sizes;
            options.fit = fit;
            options.threads = static_cast<unsigned>(threads);
            if (const std::string problem = analysis::DfaOptionsError(options); !problem.empty())
                throw Failure(ErrorKind::kUsage, "dfa: " + problem);
            std::vector<NamedSource> inputs = OpenSources(paths, sequence, "<sequence>");
            std::vector<std::shared_ptr<DfaRecord>> results;
            RunInterruptibly([&](const StopFlag& stop) {
                for (NamedSource& input : inputs) {
                    std::vector<std::shared_ptr<DfaRecord>> file;
                    analysis::DfaAnalysis analysis(options, [&](analysis::DfaResult&& result) {
                        file.push_back(std::make_shared<DfaRecord>(
                            DfaRecord{input.name, std::move(result), options}));
                    });
                    if (!ReadWalkInput("dfa", input, record, analysis, threads, stop, rna)) return;
                    for (const auto& each : file) CheckProblem(*each, options);
                    results.insert(results.end(), file.begin(), file.end());
                }
            });
            return results;
        },
        py::arg("paths"), py::arg("sequence"), py::arg("up"), py::arg("order"), py::arg("min_box"),
        py::arg("max_box"), py::arg("sizes"), py::arg("fit"), py::arg("record"), py::arg("threads"),
        py::arg("rna"));
}

}  // namespace pyquorvel
