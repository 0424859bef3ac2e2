// quorvel.concord: every occurrence of a node word or of a regular expression in texts with
// its context, found by the analysis the concord command runs.
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>

#include "analysis/vocab/concordance.h"
#include "analysis/vocab/node_word.h"
#include "analysis/vocab/vocab_decoder.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/errors.h"
#include "python/inputs.h"
#include "python/interruptible.h"
#include "python/vocab_text.h"

namespace py = pybind11;

namespace pyquorvel {
namespace {

struct FoundLines {
    std::vector<std::string> files;
    std::vector<analysis::ConcordanceLine> lines;  // Each line's `text` indexes files.
    std::vector<std::uint64_t> replaced;           // Ill-formed sequences replaced, a file.
};

// One row a line: its file, line number and byte offset, and the context and the match.
py::array Rows(const FoundLines& found) {
    std::size_t widths[4] = {1, 1, 1, 1};
    for (const std::string& file : found.files) widths[0] = std::max(widths[0], Columns(file));
    for (const analysis::ConcordanceLine& line : found.lines) {
        widths[1] = std::max(widths[1], Columns(line.left));
        widths[2] = std::max(widths[2], Columns(line.match));
        widths[3] = std::max(widths[3], Columns(line.right));
    }
    const auto text = [&](int i) { return "<U" + std::to_string(widths[i]); };
    const Records records = NewRecords({{"file", text(0)}, {"line", "<u8"}, {"offset", "<u8"},
                                        {"left", text(1)}, {"match", text(2)}, {"right", text(3)}},
                                       found.lines.size());
    std::vector<char32_t> points;
    const auto put = [&](char* at, const std::string& utf8) {
        points.assign(utf8.size() + 1, 0);
        std::memcpy(at, points.data(), CodePoints(utf8, points.data()) * sizeof(char32_t));
    };
    for (std::size_t i = 0; i < found.lines.size(); ++i) {
        const analysis::ConcordanceLine& line = found.lines[i];
        char* row = records.Row(i);
        std::memset(row, 0, records.row_bytes);
        put(row + records.offsets[0], found.files[line.text]);
        std::memcpy(row + records.offsets[1], &line.line, 8);
        std::memcpy(row + records.offsets[2], &line.offset, 8);
        put(row + records.offsets[3], line.left);
        put(row + records.offsets[4], line.match);
        put(row + records.offsets[5], line.right);
    }
    return records.array;
}

}  // namespace

void BindConcord(py::module_& module) {
    py::class_<FoundLines, std::shared_ptr<FoundLines>>(module, "Concordance")
        .def_readonly("replaced", &FoundLines::replaced)
        .def_property_readonly("files",
                               [](const FoundLines& found) {
                                   std::vector<py::bytes> files;
                                   for (const std::string& file : found.files) files.emplace_back(file);
                                   return files;
                               })
        .def("rows", &Rows);
    module.def(
        "concord",
        [](const std::vector<std::string>& paths, const std::optional<std::string>& text,
           const std::optional<std::string>& node, const std::optional<std::string>& regex,
           unsigned width, const std::vector<int>& sort, std::optional<std::uint64_t> max,
           bool numbers, bool fold, const std::string& encoding) {
            analysis::ConcordanceOptions options;
            options.rules.numbers = numbers;
            options.rules.fold = fold;
            options.width = width;
            if (!encoding.empty()) {
                try {
                    analysis::VocabDecoder probe(encoding);
                } catch (const analysis::UnknownEncoding&) {
                    throw Failure(ErrorKind::kUsage, "concord: unknown encoding " + Quoted(encoding));
                }
                options.encoding = encoding;
            }
            std::vector<analysis::ConcordanceSortKey> keys;
            for (const int position : sort) {
                keys.push_back({position});
                options.sort_words = std::max(options.sort_words, static_cast<unsigned>(std::abs(position)));
            }
            std::optional<analysis::ConcordancePattern> pattern;
            try {
                if (node) {
                    options.node = analysis::SpellNodeWord(*node, options.rules, nullptr);
                } else {
                    pattern.emplace(*regex);
                    options.pattern = &*pattern;
                }
            } catch (const analysis::NotAWord& failure) {
                throw Failure(ErrorKind::kUsage, std::string("concord: --node ") + failure.what());
            } catch (const analysis::BadPattern& failure) {
                throw Failure(ErrorKind::kUsage,
                              "concord: --pattern " + Quoted(*regex) + ": " + failure.what());
            }
            std::vector<NamedSource> inputs = OpenSources(paths, text, "<text>");
            auto found = std::make_shared<FoundLines>();
            // Unsorted, the reading stops once `max` lines are found; sorted, every line is
            // held, sorted and then cut to `max`.
            const bool sorted = !keys.empty();
            RunInterruptibly([&](const StopFlag& stop) {
                for (std::size_t f = 0; f < inputs.size(); ++f) {
                    if (!sorted && max && found->lines.size() >= *max) break;
                    found->files.push_back(inputs[f].name);
                    StoppableSource source(std::move(inputs[f].source), stop);
                    try {
                        found->replaced.push_back(analysis::FindConcordance(
                            source, options, [&](analysis::ConcordanceLine&& line) {
                                line.text = f;
                                found->lines.push_back(std::move(line));
                                return sorted || !max || found->lines.size() < *max;
                            }));
                    } catch (const analysis::VocabReadError& failure) {
                        if (stop) return;
                        ThrowFileFailure(ErrorKind::kUnreadable, inputs[f].name, failure.what());
                    } catch (const Failure&) {
                        throw;
                    } catch (const std::exception& failure) {
                        ThrowFileFailure(ErrorKind::kUnreadable, inputs[f].name, failure.what());
                    }
                }
                if (!sorted) return;
                analysis::SortConcordance(found->lines, keys);
                if (max && *max < found->lines.size()) found->lines.resize(*max);
            });
            return found;
        },
        py::arg("paths"), py::arg("text"), py::arg("node"), py::arg("pattern"), py::arg("width"),
        py::arg("sort"), py::arg("max"), py::arg("numbers"), py::arg("fold"), py::arg("encoding"));
}

}  // namespace pyquorvel
