// quorvel.concord: every occurrence of a node word or of a regular expression in texts with
// its context, found by the analysis the concord command runs.
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>

#include "analysis/vocab/concordance.h"
#include "analysis/vocab/concordance_texts.h"
#include "analysis/vocab/concordance_texts.h"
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
            // Files are opened one at a time as their turn comes, as the command does, so that
            // none is opened after the last line wanted.
            std::vector<NamedSource> memory;
            if (text) memory = OpenSources(paths, text, "<text>");
            auto found = std::make_shared<FoundLines>();
            const analysis::ConcordanceRun run{options, keys, max};
            RunInterruptibly([&](const StopFlag& stop) {
                try {
                    analysis::FindConcordances(
                        text ? 1 : paths.size(),
                        [&](std::size_t f) -> std::unique_ptr<input::Source> {
                            NamedSource input = text ? std::move(memory[0])
                                                     : std::move(OpenSources({paths[f]}, {}, "")[0]);
                            found->files.push_back(input.name);
                            return std::make_unique<StoppableSource>(std::move(input.source), stop);
                        },
                        run,
                        [&](analysis::ConcordanceLine&& line) {
                            found->lines.push_back(std::move(line));
                        },
                        [&](std::size_t, std::uint64_t replaced) {
                            found->replaced.push_back(replaced);
                        });
                } catch (const analysis::ConcordanceTextError& failure) {
                    if (stop) return;
                    ThrowFileFailure(ErrorKind::kUnreadable, found->files[failure.text()],
                                     failure.what());
                }
            });
            return found;
        },
        py::arg("paths"), py::arg("text"), py::arg("node"), py::arg("pattern"), py::arg("width"),
        py::arg("sort"), py::arg("max"), py::arg("numbers"), py::arg("fold"), py::arg("encoding"));
}

}  // namespace pyquorvel
