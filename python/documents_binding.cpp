// quorvel.table, quorvel.walk and quorvel.words: the window-exact documents, driven as the
// windows (and the command line) drive them, record by record for sequence files.
#include <pybind11/stl.h>

#include <cstring>
#include <memory>

#include "input/kept_source.h"
#include "input/open_input.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/errors.h"
#include "python/inputs.h"
#include "python/interruptible.h"
#include "python/pictures.h"
#include "records/format.h"
#include "records/record_choice.h"
#include "records/record_files.h"
#include "records/record_warnings.h"
#include "sequence/dnadoc.h"
#include "sequence/record_runs.h"
#include "sequence_view/walk_graph_renderer.h"
#include "sequence_view/word_table_renderer.h"
#include "text/txtdoc.h"
#include "text_view/rank_graph_renderer.h"
#include "text_view/txt_table_renderer.h"

namespace py = pybind11;

namespace pyquorvel {
namespace {

// One record's document, computed, with what its reading found.
struct RecordDocument {
    std::string file;
    records::RecordReport report;
    std::unique_ptr<CDnaDoc> doc;
    std::vector<RecordWalk> walks;  // The walk and its zooms.
};
using Documents = std::vector<std::shared_ptr<RecordDocument>>;

// Computes `compute(doc, opener)` for every chosen record of every input, each record read as
// the window reads a file that holds only it. Throws the Failure the command line reports;
// collects the warning lines about skipped characters and left-out records into `warnings`.
Documents ForEachRecord(const std::string& command, const std::vector<std::string>& paths,
                        const std::optional<std::string>& sequence,
                        const std::optional<std::string>& record, int threads,
                        const std::function<void(RecordDocument&, const input::Opener&)>& compute,
                        std::vector<std::string>& warnings) {
    std::vector<NamedSource> inputs = OpenSources(paths, sequence, "<sequence>", true);
    Documents documents;
    RunInterruptibly([&](const StopFlag& stop) {
        for (NamedSource& input : inputs) {
            StoppableSource source(std::move(input.source), stop);
            const std::string& path = input.name;
            auto changed = [&] { return !(source.CurrentIdentity() == source.Identity()); };
            records::RecordFiles files(source);
            if (!files.Start()) {
                if (stop) return;
                if (changed()) ThrowChanged(path);
                ThrowReadFailure(path, files.Error());
            }
            std::vector<std::string> names;
            int count = 0;
            bool found = false;
            records::RecordWarnings file_warnings(
                [&warnings](const std::string& line) { warnings.push_back(line); });
            const std::size_t documents_before = documents.size();
            // The chosen records without a sequence, and why (the first few): left out with a
            // warning when others have one, else the first is named in the failure.
            std::vector<std::pair<std::string, std::string>> unfit;
            int64_t unfit_more = 0;
            auto note_unfit = [&](const std::string& name, const std::string& why) {
                if (unfit.size() < records::RecordWarnings::kMaxLines) {
                    unfit.emplace_back(name, why);
                } else {
                    ++unfit_more;
                }
            };
            while (files.Next()) {
                ++count;
                if (names.size() < 10) names.push_back(files.info().name);
                if (!records::RecordChosen(record, files.info())) continue;
                found = true;
                const bool on_threads = files.IndexOnThreads(threads);
                if (files.Failed() || (!on_threads && !files.Index())) break;
                auto document = std::make_shared<RecordDocument>();
                document->file = path;
                document->report = files.Report();
                const std::string& problem = document->report.problem;
                if (problem == records::kNotSequenceFile) ThrowReadFailure(path, problem);
                if (!problem.empty()) {
                    note_unfit(document->report.info.name, problem);
                    continue;
                }
                compute(*document, [&files](const std::string&) {
                    return input::Opened{files.Open(), {}};
                });
                if (files.Failed()) break;
                if (document->doc->m_InputChanged) ThrowChanged(path);
                if (!document->doc->m_NoSequence.empty()) {
                    note_unfit(document->report.info.name, document->doc->m_NoSequence);
                    continue;
                }
                file_warnings.Letters(document->report.info.name, document->report.bases,
                                      document->report.skipped);
                file_warnings.Skipped(document->report.info.name, document->report.skipped);
                documents.push_back(std::move(document));
            }
            if (stop) return;
            if (changed()) ThrowChanged(path);
            if (files.Failed()) ThrowReadFailure(path, files.Error());
            if (!unfit.empty() && documents.size() == documents_before)
                throw Failure(
                    ErrorKind::kNotSequence,
                    path + ": " + (count > 1 ? unfit[0].first + ": " : "") + unfit[0].second);
            for (const auto& [name, why] : unfit) file_warnings.LeftOut(name, why);
            file_warnings.LeftOutMore(unfit_more);
            file_warnings.Finish();
            if (!found && record) {
                std::string list;
                for (const std::string& name : names) list += (list.empty() ? "" : ", ") + Quoted(name);
                if (count > static_cast<int>(names.size()))
                    list += " and " + std::to_string(count - static_cast<int>(names.size())) + " more";
                throw Failure(ErrorKind::kUsage, command + ": no record " + Quoted(*record) +
                                                     " in " + Quoted(path) + "; its records: " + list);
            }
        }
    });
    return documents;
}

py::array TableRows(const RecordDocument& document) {
    const CDnaDoc& doc = *document.doc;
    const std::size_t rows = static_cast<std::size_t>(doc.limit_array);
    const Records records = NewRecords(
        {{"rank", "<i8"}, {"word", "S" + std::to_string(doc.m_Length)}, {"count", "<i8"}}, rows);
    for (std::size_t i = 0; i < rows; ++i) {
        const int64_t rank = static_cast<int64_t>(i) + 1, count = doc.sort_arr[i].app;
        char* row = records.Row(i);
        std::memcpy(row + records.offsets[0], &rank, 8);
        std::memset(row + records.offsets[1], 0, doc.m_Length);
        std::memcpy(row + records.offsets[1], doc.sort_arr[i].dna.data(),
                    std::min<std::size_t>(doc.sort_arr[i].dna.size(), doc.m_Length));
        std::memcpy(row + records.offsets[2], &count, 8);
    }
    return records.array;
}

// The ranked words of one text FILE.
struct TextDocument {
    std::string file;
    std::unique_ptr<CTxtDoc> doc;
};

std::vector<std::shared_ptr<TextDocument>> Words(const std::vector<std::string>& paths,
                                                 const std::optional<std::string>& text,
                                                 int threads) {
    std::vector<NamedSource> inputs = OpenSources(paths, text, "<text>");
    std::vector<std::shared_ptr<TextDocument>> documents;
    RunInterruptibly([&](const StopFlag& stop) {
        for (NamedSource& input : inputs) {
            StoppableSource source(std::move(input.source), stop);
            auto document = std::make_shared<TextDocument>();
            document->file = input.name;
            document->doc = std::make_unique<CTxtDoc>();
            CTxtDoc& doc = *document->doc;
            doc.OnNewDocument();
            doc.threads = threads;
            doc.m_FileName = input.name;
            // The document closes what it is handed; the source stays open, so that the
            // reason of a failed read can still be named.
            doc.open_input = [&source](const std::string&) {
                return input::Opened{input::KeptSource(source), {}};
            };
            doc.ReadFile();
            if (stop) return;
            if (doc.m_OpenFailed)
                ThrowFileFailure(ErrorKind::kUnreadable, input.name,
                                 source.Error().empty() ? "read failed" : source.Error());
            if (doc.m_InputChanged) ThrowChanged(input.name);
            if (doc.m_ready != 1)
                ThrowFileFailure(ErrorKind::kUnreadable, input.name,
                                 "not enough memory to count its words");
            documents.push_back(std::move(document));
        }
    });
    return documents;
}

py::array WordRows(const TextDocument& document) {
    const CTxtDoc& doc = *document.doc;
    std::size_t rows = 0, width = 1;
    while (rows < CTxtDoc::kRankedRows && doc.array_names[rows].app != 0)
        width = std::max(width, doc.array_names[rows++].word.size());
    const Records records = NewRecords(
        {{"rank", "<i8"}, {"word", "S" + std::to_string(width)}, {"count", "<i8"}}, rows);
    for (std::size_t i = 0; i < rows; ++i) {
        const int64_t rank = static_cast<int64_t>(i) + 1, count = doc.array_names[i].app;
        const std::string& word = doc.array_names[i].word;
        char* row = records.Row(i);
        std::memcpy(row + records.offsets[0], &rank, 8);
        std::memset(row + records.offsets[1], 0, width);
        std::memcpy(row + records.offsets[1], word.data(), word.size());
        std::memcpy(row + records.offsets[2], &count, 8);
    }
    return records.array;
}

template <class Class>
Class& RecordNames(Class& type) {
    return type
        .def_property_readonly("file", [](const RecordDocument& d) { return py::bytes(d.file); })
        .def_property_readonly("record",
                               [](const RecordDocument& d) { return py::bytes(d.report.info.name); })
        .def_property_readonly("index", [](const RecordDocument& d) { return d.report.info.index; })
        .def_property_readonly("bases", [](const RecordDocument& d) { return d.report.bases; })
        .def_property_readonly("characters",
                               [](const RecordDocument& d) { return d.report.characters; });
}

}  // namespace

void BindDocuments(py::module_& module) {
    py::class_<RecordDocument, std::shared_ptr<RecordDocument>> record(module, "RecordDocument");
    RecordNames(record)
        .def("table_rows", &TableRows)
        .def("draw_table",
             [](const RecordDocument& d, const std::string& path) {
                 py::gil_scoped_release release;
                 WritePicture(path, WordTableExtent(), [&](CDC& dc) { DrawWordTable(dc, *d.doc); });
             },
             py::arg("path"))
        .def("draw_walk",
             [](const RecordDocument& d, const std::string& path) {
                 py::gil_scoped_release release;
                 WritePicture(path, WalkGraphExtent(), [&](CDC& dc) { DrawWalkGraph(dc, *d.doc); });
             },
             py::arg("path"))
        .def_property_readonly("length", [](const RecordDocument& d) { return d.doc->m_Length; })
        .def_property_readonly("walk_count",
                               [](const RecordDocument& d) { return d.walks.size(); })
        .def("walk", [](const RecordDocument& d, std::size_t i) {
            const RecordWalk& w = d.walks.at(i);
            py::dict walk;
            walk["first"] = w.first, walk["last"] = w.last, walk["scale"] = w.scale;
            walk["blocks"] = w.blocks, walk["base"] = w.base, walk["max_step"] = w.max_step;
            walk["whole_first"] = w.whole_first, walk["whole_last"] = w.whole_last;
            walk["points"] = ArrayOf(w.points);
            return walk;
        });
    module.def(
        "table",
        [](const std::vector<std::string>& paths, const std::optional<std::string>& sequence,
           uint16_t length, const std::optional<std::string>& record, int threads) {
            std::vector<std::string> warnings;
            Documents documents = ForEachRecord(
                "table", paths, sequence, record, threads,
                [&](RecordDocument& d, const input::Opener& opener) {
                    d.doc = std::make_unique<CDnaDoc>();
                    RunRecordTable(*d.doc, opener, length, threads);
                },
                warnings);
            return std::make_pair(documents, warnings);
        },
        py::arg("paths"), py::arg("sequence"), py::arg("length"), py::arg("record"),
        py::arg("threads"));
    module.def(
        "walk",
        [](const std::vector<std::string>& paths, const std::optional<std::string>& sequence,
           const std::string& up, const std::vector<std::pair<int64_t, int64_t>>& zooms,
           const std::optional<std::string>& record, int threads) {
            std::vector<std::string> warnings;
            Documents documents = ForEachRecord(
                "walk", paths, sequence, record, threads,
                [&](RecordDocument& d, const input::Opener& opener) {
                    const bool up_bases[4] = {up.find('a') != std::string::npos,
                                              up.find('c') != std::string::npos,
                                              up.find('g') != std::string::npos,
                                              up.find('t') != std::string::npos};
                    d.doc = std::make_unique<CDnaDoc>();
                    d.walks = RunRecordWalks(*d.doc, opener, up_bases, zooms, threads);
                },
                warnings);
            return std::make_pair(documents, warnings);
        },
        py::arg("paths"), py::arg("sequence"), py::arg("up"), py::arg("zooms"), py::arg("record"),
        py::arg("threads"));
    py::class_<TextDocument, std::shared_ptr<TextDocument>>(module, "TextDocument")
        .def_property_readonly("file", [](const TextDocument& d) { return py::bytes(d.file); })
        .def("rows", &WordRows)
        .def("draw",
             [](const TextDocument& d, const std::string& path, bool graph) {
                 py::gil_scoped_release release;
                 WritePicture(path, graph ? RankGraphExtent() : TxtTableExtent(), [&](CDC& dc) {
                     (graph ? DrawRankGraph : DrawTxtTable)(dc, *d.doc);
                 });
             },
             py::arg("path"), py::arg("graph"));
    module.def("words", &Words, py::arg("paths"), py::arg("text"), py::arg("threads"));
}

}  // namespace pyquorvel
