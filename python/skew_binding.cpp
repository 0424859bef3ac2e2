// quorvel.skew: base skew in windows along each record and the cumulative walk, computed by
// the analysis the skew command runs.
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/walk/skew.h"
#include "analysis_view/skew_renderer.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/errors.h"
#include "python/pictures.h"
#include "python/walk_reading.h"

namespace py = pybind11;

namespace pyquorvel {
namespace {

struct SkewRecord {
    std::string file;
    analysis::SkewResult result;
    analysis::SkewOptions options;
};

py::array Windows(const SkewRecord& record) {
    const std::vector<analysis::SkewWindow>& windows = record.result.windows;
    const Records records = NewRecords({{"start", "<i8"}, {"end", "<i8"}, {"a", "<i8"},
                                        {"c", "<i8"}, {"g", "<i8"}, {"t", "<i8"},
                                        {"other", "<i8"}, {"skew", "<f8"}, {"gc", "<f8"}},
                                       windows.size());
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const analysis::SkewWindow& w = windows[i];
        const std::int64_t counts[] = {w.start, w.end, w.a, w.c, w.g, w.t, w.other};
        const double shares[] = {w.skew.value_or(kNone), w.gc.value_or(kNone)};
        char* row = records.Row(i);
        for (std::size_t j = 0; j < 7; ++j) std::memcpy(row + records.offsets[j], &counts[j], 8);
        for (std::size_t j = 0; j < 2; ++j) std::memcpy(row + records.offsets[7 + j], &shares[j], 8);
    }
    return records.array;
}

// The positions the walk's levels stand at: before each window's start, and the record's end.
std::vector<std::int64_t> WalkPositions(const analysis::SkewResult& result) {
    std::vector<std::int64_t> positions;
    for (const analysis::SkewWindow& w : result.windows) positions.push_back(w.start - 1);
    positions.push_back(result.length);
    return positions;
}

}  // namespace

void BindSkew(py::module_& module) {
    py::class_<SkewRecord, std::shared_ptr<SkewRecord>>(module, "SkewRecord")
        .def_property_readonly("file", [](const SkewRecord& r) { return py::bytes(r.file); })
        .def_property_readonly("record", [](const SkewRecord& r) { return py::bytes(r.result.record.name); })
        .def_property_readonly("index", [](const SkewRecord& r) { return r.result.record.index; })
        .def_property_readonly("length", [](const SkewRecord& r) { return r.result.length; })
        .def_property_readonly("min", [](const SkewRecord& r) { return r.result.cumulative.min; })
        .def_property_readonly("min_position",
                               [](const SkewRecord& r) { return r.result.cumulative.min_position; })
        .def_property_readonly("max", [](const SkewRecord& r) { return r.result.cumulative.max; })
        .def_property_readonly("max_position",
                               [](const SkewRecord& r) { return r.result.cumulative.max_position; })
        .def_property_readonly("end", [](const SkewRecord& r) { return r.result.cumulative.end; })
        .def("windows", &Windows)
        .def("draw",
             [](const SkewRecord& r, const std::string& path) {
                 py::gil_scoped_release release;
                 WritePicture(path, SkewPictureSize(),
                              [&](CDC& dc) { DrawSkew(dc, r.result, r.options); });
             },
             py::arg("path"))
        .def("walk", [](const std::shared_ptr<SkewRecord>& r) { return ViewOf(r->result.walk, r); })
        .def("walk_positions", [](const SkewRecord& r) { return ArrayOf(WalkPositions(r.result)); });
    module.def(
        "skew",
        [](const std::vector<std::string>& paths, const std::optional<std::string>& sequence,
           const std::string& up, const std::string& down, std::int64_t window, std::int64_t step,
           bool circular, const std::optional<std::string>& record, bool rna) {
            analysis::SkewOptions options{up, down, window, step, circular};
            if (const std::string problem = analysis::SkewOptionsError(options); !problem.empty())
                throw Failure(ErrorKind::kUsage, "skew: " + problem);
            std::vector<NamedSource> inputs = OpenSources(paths, sequence, "<sequence>");
            std::vector<std::shared_ptr<SkewRecord>> results;
            RunInterruptibly([&](const StopFlag& stop) {
                for (NamedSource& input : inputs) {
                    std::vector<std::shared_ptr<SkewRecord>> file;
                    analysis::SkewAnalysis analysis(options, [&](analysis::SkewResult&& result) {
                        file.push_back(std::make_shared<SkewRecord>(
                            SkewRecord{input.name, std::move(result), options}));
                    });
                    if (!ReadWalkInput("skew", input, record, analysis, 0, stop, rna)) return;
                    results.insert(results.end(), file.begin(), file.end());
                }
            });
            return results;
        },
        py::arg("paths"), py::arg("sequence"), py::arg("up"), py::arg("down"), py::arg("window"),
        py::arg("step"), py::arg("circular"), py::arg("record"), py::arg("rna"));
}

}  // namespace pyquorvel
