#include "cli/text_options.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "analysis/vocab/vocab_decoder.h"
#include "analysis/vocab/vocab_stop_words.h"
#include "cli/messages.h"
#include "cli/out_of_memory.h"
#include "input/open_input.h"

namespace cli {

const std::vector<std::string> kTextValued = {"stop-words", "encoding", "threads", "ngram"};
const std::vector<std::string> kTextFlags = {"numbers", "no-fold", "across-sentences"};

std::vector<std::string> WithTextOptions(std::vector<std::string> own,
                                         const std::vector<std::string>& shared) {
    own.insert(own.end(), shared.begin(), shared.end());
    return own;
}

std::string ReadTextOptions(const ParsedArgs& parsed, analysis::VocabOptions& options) {
    options.threads = std::max(1u, std::thread::hardware_concurrency());
    if (const auto text = parsed.Last("threads")) {
        const auto value = ParseInteger(*text, 1, 1024);
        if (!value) return "--threads takes a number from 1 to 1024, not " + Quoted(*text);
        options.threads = static_cast<unsigned>(*value);
    }
    if (const auto text = parsed.Last("ngram")) {
        const auto value = ParseInteger(*text, 1, 5);
        if (!value) return "--ngram takes a number from 1 to 5, not " + Quoted(*text);
        options.ngram = static_cast<unsigned>(*value);
    }
    options.across_sentences = parsed.Last("across-sentences").has_value();
    options.rules.numbers = parsed.Last("numbers").has_value();
    options.rules.fold = !parsed.Last("no-fold").has_value();
    if (const auto name = parsed.Last("encoding")) {
        try {
            analysis::VocabDecoder probe(*name);
        } catch (const analysis::UnknownEncoding&) {
            return "unknown encoding " + Quoted(*name);
        }
        options.encoding = *name;
    }
    return "";
}

std::string ReadRowOptions(const ParsedArgs& parsed, Format format, RowOptions& rows) {
    const auto top = parsed.Last("top");
    const bool all = parsed.Last("all").has_value();
    if (top && all) return "--top and --all do not go together";
    if (top) {
        const auto value = ParseInteger(*top, 0, INT64_MAX);
        if (!value) return "--top takes a whole number, not " + Quoted(*top);
        rows.top = static_cast<std::uint64_t>(*value);
    } else if (format == Format::kText && !all) {
        rows.top = 50;
    }
    if (const auto text = parsed.Last("min-count")) {
        const auto value = ParseInteger(*text, 1, INT64_MAX);
        if (!value) return "--min-count takes a whole number of at least 1, not " + Quoted(*text);
        rows.min_count = static_cast<std::uint64_t>(*value);
    }
    return "";
}

std::optional<std::vector<analysis::VocabResult>> CountTextFiles(
    const std::vector<std::string>& paths, const analysis::VocabOptions& options,
    std::ostream& err) {
    std::vector<analysis::VocabResult> results;
    for (const std::string& path : paths) {
        std::optional<analysis::VocabResult> result = CountTextFile(path, options, err);
        if (!result) return std::nullopt;
        results.push_back(std::move(*result));
    }
    return results;
}

bool LoadStopWords(const ParsedArgs& parsed, analysis::VocabOptions& options,
                   analysis::StopWordSet& stop_words, std::ostream& err) {
    const auto list = parsed.Last("stop-words");
    if (!list) return true;
    if (const char* words = analysis::BuiltInStopWords(*list)) {
        stop_words = analysis::ParseStopWords(words, options.rules);
    } else {
        input::Opened opened = input::OpenInput(*list);
        if (!opened) {
            FileError(err, *list, Escaped(opened.error));
            return false;
        }
        try {
            stop_words = analysis::ReadStopWords(*opened.source, options.rules);
        } catch (const analysis::VocabReadError& failure) {
            FileError(err, *list, Escaped(failure.what()));
            return false;
        }
    }
    options.stop_words = &stop_words;
    return true;
}

std::optional<analysis::VocabResult> CountTextFile(const std::string& path,
                                                   const analysis::VocabOptions& options,
                                                   std::ostream& err) {
    ReadingFile(path);
    input::Opened opened = input::OpenInput(path);
    if (!opened) {
        FileError(err, path, Escaped(opened.error));
        return std::nullopt;
    }
    try {
        analysis::VocabResult result = analysis::CountVocabulary(*opened.source, options);
        if (!(opened.source->CurrentIdentity() == opened.source->Identity())) {
            ChangedWhileRead(err, path);
            return std::nullopt;
        }
        if (result.replacements > 0) {
            err << "quorvel-cli: warning: " << Quoted(path) << ": " << result.replacements
                << (result.replacements == 1 ? " ill-formed byte sequence"
                                             : " ill-formed byte sequences")
                << " of " << result.encoding << " replaced by U+FFFD\n";
        }
        return result;
    } catch (const std::exception& failure) {
        FileError(err, path, Escaped(failure.what()));
    }
    return std::nullopt;
}

}  // namespace cli
