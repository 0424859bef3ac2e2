// quorvel.distance: the distances between every pair of inputs, their matrix and its
// neighbor-joining tree, computed by the analysis the distance command runs.
#include <pybind11/stl.h>

#include <cstring>
#include <exception>

#include "analysis/wordstat/distance.h"
#include "analysis/wordstat/tree.h"
#include "analysis_view/distance_renderer.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/errors.h"
#include "python/pictures.h"
#include "python/walk_reading.h"

namespace py = pybind11;

namespace pyquorvel {
namespace {

struct DistanceMatrixResult {
    analysis::DistanceSettings settings;
    std::vector<std::string> names;
    std::vector<std::vector<double>> matrix;
    analysis::Tree tree;
};

py::array_t<double> MatrixArray(const DistanceMatrixResult& result) {
    const std::size_t n = result.names.size();
    py::array_t<double> array({n, n});
    double* cell = array.mutable_data();
    for (const std::vector<double>& row : result.matrix)
        cell = std::copy(row.begin(), row.end(), cell);
    return array;
}

}  // namespace

void BindDistance(py::module_& module) {
    py::class_<DistanceMatrixResult, std::shared_ptr<DistanceMatrixResult>>(module, "DistanceMatrix")
        .def_property_readonly("names",
                               [](const DistanceMatrixResult& r) {
                                   std::vector<py::bytes> names;
                                   for (const std::string& name : r.names) names.emplace_back(name);
                                   return names;
                               })
        .def_property_readonly("k", [](const DistanceMatrixResult& r) { return r.settings.k; })
        .def("matrix", &MatrixArray)
        .def("newick", [](const DistanceMatrixResult& r) {
            return py::bytes(analysis::Newick(r.tree, r.names));
        })
        .def("draw",
             [](const DistanceMatrixResult& r, const std::string& path, const std::string& title) {
                 py::gil_scoped_release release;
                 WritePicture(path, DistanceHeatmapSize(r.names.size()), [&](CDC& dc) {
                     DrawDistanceHeatmap(dc, title, r.names, r.matrix, r.tree);
                 });
             },
             py::arg("path"), py::arg("title"));
    module.def(
        "distance",
        [](const std::vector<std::string>& paths, const std::optional<std::string>& sequence,
           bool per_record, const std::string& method, std::optional<int> k, int order,
           int threads) {
            analysis::DistanceSettings settings;
            const std::optional<analysis::DistanceMethod> chosen = analysis::DistanceMethodNamed(method);
            if (!chosen)
                throw Failure(ErrorKind::kUsage,
                              "distance: --method takes delta, cv, d2star, d2s, jaccard or mash, not " +
                                  Quoted(method));
            settings.method = *chosen;
            settings.k = k.value_or(analysis::DefaultDistanceK(settings.method));
            settings.order = order;
            settings.threads = threads;
            if (const std::string problem = analysis::DistanceSettingsError(settings); !problem.empty())
                throw Failure(ErrorKind::kUsage, "distance: " + problem);
            std::vector<NamedSource> inputs = OpenSources(paths, sequence, "<sequence>");
            auto result = std::make_shared<DistanceMatrixResult>();
            result->settings = settings;
            RunInterruptibly([&](const StopFlag& stop) {
                // Inputs are read side by side: each keeps the failure of its own read, and
                // the first input's failure in input order is the one raised.
                std::vector<std::exception_ptr> failures(inputs.size());
                std::vector<std::vector<analysis::DistanceProfile>> found = analysis::ProfileInputs(
                    inputs.size(), settings, per_record,
                    [&](std::size_t i, records::SequenceSink& sink, int each) {
                        try {
                            return ReadWalkInput("distance", inputs[i], std::nullopt, sink, each, stop);
                        } catch (...) {
                            failures[i] = std::current_exception();
                            return false;
                        }
                    });
                if (stop) return;
                for (const std::exception_ptr& failure : failures)
                    if (failure) std::rethrow_exception(failure);
                std::vector<analysis::DistanceProfile> profiles;
                for (std::size_t i = 0; i < inputs.size(); ++i) {
                    for (analysis::DistanceProfile& profile : found[i]) {
                        result->names.push_back(per_record ? profile.record.name : inputs[i].name);
                        profiles.push_back(std::move(profile));
                    }
                }
                if (profiles.size() < 2)
                    throw Failure(ErrorKind::kUnreadable,
                                  "distance: compares at least two inputs; " +
                                      std::to_string(profiles.size()) +
                                      (profiles.size() == 1 ? " was" : " were") + " read");
                analysis::DistanceSettings stoppable = settings;
                stoppable.abandon = &stop;
                result->matrix = analysis::DistanceMatrix(profiles, stoppable);
                if (stop) return;
                result->tree = analysis::NeighborJoining(result->matrix);
            });
            return result;
        },
        py::arg("paths"), py::arg("sequence"), py::arg("per_record"), py::arg("method"),
        py::arg("k"), py::arg("order"), py::arg("threads"));
}

}  // namespace pyquorvel
