// quorvel.vocab: the vocabulary of texts in any language with the Zipf and Heaps fits,
// counted by the analysis the vocab command runs.
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "analysis/vocab/vocab.h"
#include "analysis/vocab/vocab_decoder.h"
#include "analysis/vocab/vocab_law.h"
#include "analysis/vocab/vocab_stop_words.h"
#include "analysis/vocab/node_word.h"
#include "analysis_view/power_law_renderer.h"
#include "analysis_view/vocab_renderer.h"
#include "input/open_input.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/errors.h"
#include "python/inputs.h"
#include "python/interruptible.h"
#include "python/pictures.h"
#include "python/vocab_text.h"

namespace py = pybind11;

namespace pyquorvel {
namespace {

py::array Rows(const VocabText& text, const std::string& unit) {
    const std::vector<analysis::VocabRow>& rows = text.result.rows;
    std::size_t width = 1;
    for (const analysis::VocabRow& row : rows) width = std::max(width, Columns(row.word));
    const Records records = NewRecords({{"rank", "<u8"},
                                        {unit, "<U" + std::to_string(width)},
                                        {"count", "<u8"},
                                        {"frequency", "<f8"}},
                                       rows.size());
    const double tokens = static_cast<double>(text.result.tokens);
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        char* row = records.Row(i);
        const std::uint64_t rank = i + 1;
        const double frequency = tokens == 0 ? 0 : static_cast<double>(rows[i].count) / tokens;
        points.assign(rows[i].word.size() + 1, 0);
        const std::size_t n = CodePoints(rows[i].word, points.data());
        std::memcpy(row + records.offsets[0], &rank, 8);
        std::memset(row + records.offsets[1], 0, width * sizeof(char32_t));
        std::memcpy(row + records.offsets[1], points.data(), n * sizeof(char32_t));
        std::memcpy(row + records.offsets[2], &rows[i].count, 8);
        std::memcpy(row + records.offsets[3], &frequency, 8);
    }
    return records.array;
}

py::array HeapsPoints(const VocabText& text) {
    const std::vector<analysis::HeapsPoint>& points = text.result.heaps.points;
    const Records records = NewRecords({{"tokens", "<u8"}, {"types", "<u8"}}, points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::memcpy(records.Row(i) + records.offsets[0], &points[i].tokens, 8);
        std::memcpy(records.Row(i) + records.offsets[1], &points[i].types, 8);
    }
    return records.array;
}

// The stop words that `list` names: a built-in language, or a file of one word a line.
analysis::StopWordSet StopWords(const std::string& list, analysis::WordRules rules) {
    if (const char* words = analysis::BuiltInStopWords(list))
        return analysis::ParseStopWords(words, rules);
    input::Opened opened = input::OpenInput(list);
    if (!opened) ThrowFileFailure(ErrorKind::kUnreadable, list, opened.error);
    try {
        return analysis::ReadStopWords(*opened.source, rules);
    } catch (const analysis::VocabReadError& failure) {
        ThrowFileFailure(ErrorKind::kUnreadable, list, failure.what());
    }
}

std::vector<std::shared_ptr<VocabText>> Count(const std::vector<std::string>& paths,
                                              const std::optional<std::string>& text,
                                              analysis::VocabOptions options,
                                              const std::optional<std::string>& stop_list,
                                              const std::optional<std::string>& stop_lines,
                                              std::optional<analysis::CollocationSpan> span,
                                              std::optional<analysis::PowerLawOptions> law) {
    if (!options.encoding.empty()) {
        try {
            analysis::VocabDecoder probe(options.encoding);
        } catch (const analysis::UnknownEncoding&) {
            throw Failure(ErrorKind::kUsage, "vocab: unknown encoding " + Quoted(options.encoding));
        }
    }
    analysis::StopWordSet stop_words;
    if (stop_list) stop_words = StopWords(*stop_list, options.rules);
    if (stop_lines) stop_words = analysis::ParseStopWords(*stop_lines, options.rules);
    if (stop_list || stop_lines) options.stop_words = &stop_words;
    // With a span, the words around each occurrence of its node are counted too.
    if (span) {
        try {
            span->node = analysis::SpellNodeWord(span->node, options.rules, options.stop_words);
        } catch (const analysis::NotAWord& failure) {
            throw Failure(ErrorKind::kUsage, std::string("collocates: --node ") + failure.what());
        }
        options.span = &*span;
    }
    std::vector<NamedSource> inputs = OpenSources(paths, text, "<text>");
    std::vector<std::shared_ptr<VocabText>> results;
    RunInterruptibly([&](const StopFlag& stop) {
        for (NamedSource& input : inputs) {
            StoppableSource source(std::move(input.source), stop);
            auto counted = std::make_shared<VocabText>();
            counted->file = input.name;
            if (span) counted->span = *span;
            try {
                counted->result = analysis::CountVocabulary(source, options);
            } catch (const analysis::VocabReadError& failure) {
                if (stop) return;
                ThrowFileFailure(ErrorKind::kUnreadable, input.name, failure.what());
            } catch (const Failure&) {
                throw;
            } catch (const std::exception& failure) {
                ThrowFileFailure(ErrorKind::kUnreadable, input.name, failure.what());
            }
            if (!(source.CurrentIdentity() == source.Identity())) ThrowChanged(input.name);
            if (law) counted->law = analysis::FitVocabularyLaw(counted->result, *law);
            results.push_back(std::move(counted));
        }
    });
    return results;
}

template <class Value>
std::optional<Value> IfFitted(bool fitted, Value value) {
    return fitted ? std::optional<Value>(value) : std::nullopt;
}

// The fit of the law of the counts as the vocab command's JSON gives it: None when it was not
// asked for or there was too little to fit.
py::object LawOf(const VocabText& text) {
    if (!text.law || !text.law->fitted) return py::none();
    const analysis::PowerLawFit& fit = *text.law;
    py::dict law;
    law["x_min"] = fit.x_min, law["tail"] = fit.tail, law["types"] = fit.types;
    law["alpha"] = fit.alpha, law["alpha_stderr"] = fit.alpha_stderr, law["ks"] = fit.ks;
    if (fit.bootstrap > 0) law["bootstrap"] = fit.bootstrap, law["bootstrap_p"] = fit.bootstrap_p;
    py::list alternatives;
    for (const analysis::LawComparison& compared : fit.alternatives) {
        py::dict one;
        one["law"] = compared.law;
        for (const auto& [name, value] : compared.parameters) one[py::str(name)] = value;
        one["ratio"] = compared.ratio, one["R"] = compared.R, one["p"] = compared.p;
        one["nested"] = compared.nested;
        alternatives.append(one);
    }
    law["alternatives"] = alternatives;
    return law;
}

// The picture --picture draws: with a fitted law, which law the counts follow; else the
// rank-frequency points with the Zipf line and the Heaps curve.
void Draw(const VocabText& text, const std::string& path) {
    py::gil_scoped_release release;
    if (text.law) {
        const analysis::LawCurves curves = analysis::VocabularyLawCurves(text.result, *text.law);
        WritePicture(path, PowerLawPictureSize(), [&](CDC& dc) {
            DrawPowerLawPicture(dc, curves.observed, curves.fitted, *text.law, text.file);
        });
        return;
    }
    WritePicture(path, VocabPictureSize(),
                 [&](CDC& dc) { DrawVocabPicture(dc, text.result, text.file); });
}

}  // namespace

void BindVocab(py::module_& module) {
    py::class_<VocabText, std::shared_ptr<VocabText>>(module, "VocabText")
        .def_property_readonly("file", [](const VocabText& t) { return py::bytes(t.file); })
        .def_property_readonly("encoding", [](const VocabText& t) { return t.result.encoding; })
        .def_property_readonly("tokens", [](const VocabText& t) { return t.result.tokens; })
        .def_property_readonly("types", [](const VocabText& t) { return t.result.types(); })
        .def_property_readonly("hapax", [](const VocabText& t) { return t.result.hapax; })
        .def_property_readonly("stopped", [](const VocabText& t) { return t.result.stopped; })
        .def_property_readonly("replacements",
                               [](const VocabText& t) { return t.result.replacements; })
        .def_property_readonly("zipf_s", [](const VocabText& t) {
            return IfFitted(t.result.zipf.fitted, t.result.zipf.s);
        })
        .def_property_readonly("zipf_s_stderr", [](const VocabText& t) {
            return IfFitted(t.result.zipf.fitted, t.result.zipf.s_stderr);
        })
        .def_property_readonly("zipf_ols_slope", [](const VocabText& t) {
            return IfFitted(t.result.zipf.fitted, t.result.zipf.ols_slope);
        })
        .def_property_readonly("zipf_ranks", [](const VocabText& t) { return t.result.zipf.ranks; })
        .def_property_readonly("heaps_beta", [](const VocabText& t) {
            return IfFitted(t.result.heaps.fitted, t.result.heaps.beta);
        })
        .def_property_readonly("heaps_K", [](const VocabText& t) {
            return IfFitted(t.result.heaps.fitted, t.result.heaps.K);
        })
        .def("heaps_points", &HeapsPoints)
        .def_property_readonly("law", &LawOf)
        .def("draw", &Draw, py::arg("path"))
        .def("rows", &Rows, py::arg("unit"));
    module.def(
        "vocab",
        [](const std::vector<std::string>& paths, const std::optional<std::string>& text,
           const std::optional<std::string>& stop_list, const std::optional<std::string>& stop_lines,
           bool numbers, bool fold, const std::string& encoding, unsigned ngram,
           bool across_sentences, std::size_t zipf_ranks, unsigned threads,
           std::optional<std::tuple<std::string, unsigned, unsigned>> node_span,
           std::optional<std::pair<std::uint64_t, std::uint64_t>> law) {
            analysis::VocabOptions options;
            options.rules.numbers = numbers;
            options.rules.fold = fold;
            options.encoding = encoding;
            options.ngram = ngram;
            options.across_sentences = across_sentences;
            options.zipf_ranks = zipf_ranks;
            options.threads = threads;
            std::optional<analysis::CollocationSpan> span;
            if (node_span) {
                const auto& [node, left, right] = *node_span;
                span = analysis::CollocationSpan{node, left, right};
            }
            std::optional<analysis::PowerLawOptions> fit;
            if (law) fit = analysis::PowerLawOptions{threads, law->first, law->second};
            return Count(paths, text, options, stop_list, stop_lines, span, fit);
        },
        py::arg("paths"), py::arg("text"), py::arg("stop_list"), py::arg("stop_lines"),
        py::arg("numbers"), py::arg("fold"), py::arg("encoding"), py::arg("ngram"),
        py::arg("across_sentences"), py::arg("zipf_ranks"), py::arg("threads"),
        py::arg("span") = std::nullopt, py::arg("law") = std::nullopt);
}

}  // namespace pyquorvel
