// quorvel-cli concord: every occurrence of a word or a pattern, in its context.
#include <optional>
#include <string>
#include <vector>

#include "analysis/vocab/concordance.h"
#include "analysis/vocab/concordance_texts.h"
#include "analysis/vocab/concordance_texts.h"
#include "analysis/vocab/node_word.h"
#include "analysis/vocab/vocab.h"
#include "analysis/vocab/vocab_decoder.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/record_run.h"
#include "cli/text_columns.h"
#include "input/open_input.h"

namespace {

constexpr const char* kConcordUsage =
    "Usage: quorvel-cli concord FILE... --node WORD | --pattern REGEX [--width W]\n"
    "                           [--sort 1L|1R|2R...] [--max N] [--format text|tsv|json]\n"
    "                           [--numbers] [--no-fold] [--encoding NAME]\n"
    "One line per occurrence (keyword in context) in the texts FILE...: the file, the line\n"
    "number and byte offset where the match starts, the context before it, the match, and\n"
    "the context after it. --width W gives W characters of context each side (0 to 10000,\n"
    "default 40; characters, not bytes; a line break shows as one blank). --node WORD\n"
    "matches the word segments spelt as WORD is (\"Cat\" finds \"cat\"; the words and\n"
    "encodings are those of vocab); --pattern REGEX is an ICU regular expression over the\n"
    "text. Lines in the order of the files, or with --sort KEY[,KEY...] by the words at\n"
    "those places around the match (1L the first word to its left, 2R the second to its\n"
    "right...; a missing word first), then in that order.\n"
    "--max N writes the first N lines (after sorting). --format text aligns the matches; tsv\n"
    "writes file, line, offset, left, match, right; json one object.\n"
    "--numbers lets --node WORD name a number segment too. --no-fold matches WORD in its own\n"
    "case only (\"Cat\" is not \"cat\"). --encoding NAME reads every FILE in that encoding,\n"
    "whatever byte-order mark it starts with.\n"
    "Exit codes: 0 done; 1 a FILE cannot be read; 2 bad usage, a WORD that is not one word\n"
    "or a REGEX that is not well formed.\n"
    "Examples:\n"
    "  quorvel-cli concord book.txt --node whale --width 30 --sort 1R,2R\n"
    "      Each \"whale\" of book.txt, 30 characters each side, sorted by the next two words.\n"
    "  quorvel-cli concord notes.txt --pattern '\\b(colou?r)s?\\b' --format tsv\n"
    "      Every \"color\", \"colour\", \"colors\" or \"colours\" in notes.txt, as TSV.\n";

struct Settings {
    std::vector<std::string> paths;
    cli::Format format = cli::Format::kText;
    std::optional<std::uint64_t> max;
    std::vector<analysis::ConcordanceSortKey> sort;
    std::optional<std::string> node_text, pattern_text;
    analysis::ConcordanceOptions options;
};

// "1L,2R": positions of words left (negative) or right of the match, 1 to 9 each.
bool ParseSortKeys(const std::string& text, std::vector<analysis::ConcordanceSortKey>& keys) {
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t comma = text.find(',', from);
        if (comma == std::string::npos) comma = text.size();
        const std::string key = text.substr(from, comma - from);
        if (key.size() != 2 || key[0] < '1' || key[0] > '9' || (key[1] != 'L' && key[1] != 'R'))
            return false;
        const int n = key[0] - '0';
        keys.push_back({key[1] == 'L' ? -n : n});
        from = comma + 1;
    }
    return !keys.empty();
}

std::string ReadSettings(const cli::ParsedArgs& parsed, Settings& settings) {
    std::string error;
    settings.paths = parsed.positional;
    if (settings.paths.empty()) return "expects at least one FILE";
    settings.node_text = parsed.Last("node");
    settings.pattern_text = parsed.Last("pattern");
    if (settings.node_text.has_value() == settings.pattern_text.has_value())
        return "expects --node WORD or --pattern REGEX, one of them";
    const auto format = cli::FormatOption(parsed, error);
    if (!format) return error;
    settings.format = *format;
    if (const auto text = parsed.Last("width")) {
        const auto value = cli::ParseInteger(*text, 0, 10000);
        if (!value) return "--width takes a number from 0 to 10000, not " + cli::Quoted(*text);
        settings.options.width = static_cast<unsigned>(*value);
    }
    if (const auto text = parsed.Last("max")) {
        const auto value = cli::ParseInteger(*text, 0, INT64_MAX);
        if (!value) return "--max takes a whole number, not " + cli::Quoted(*text);
        settings.max = static_cast<std::uint64_t>(*value);
    }
    if (const auto text = parsed.Last("sort")) {
        if (!ParseSortKeys(*text, settings.sort))
            return "--sort takes places like 1L, 1R or 2R, joined by commas, not " +
                   cli::Quoted(*text);
        for (const auto& key : settings.sort)
            settings.options.sort_words =
                std::max(settings.options.sort_words,
                         static_cast<unsigned>(key.position < 0 ? -key.position : key.position));
    }
    settings.options.rules.numbers = parsed.Last("numbers").has_value();
    settings.options.rules.fold = !parsed.Last("no-fold").has_value();
    if (const auto name = parsed.Last("encoding")) {
        try {
            analysis::VocabDecoder probe(*name);
        } catch (const analysis::UnknownEncoding&) {
            return "unknown encoding " + cli::Quoted(*name);
        }
        settings.options.encoding = *name;
    }
    return "";
}

// Writes the lines of one run as they come, in the chosen format.
class LineWriter {
  public:
    LineWriter(const Settings& settings, std::ostream& out) : settings_(settings), out_(out) {
        if (settings.format == cli::Format::kTsv)
            out_ << "file\tline\toffset\tleft\tmatch\tright\n";
        if (settings.format == cli::Format::kJson) out_ << "{\"lines\": [";
    }

    void Write(const std::string& path, const analysis::ConcordanceLine& line) {
        switch (settings_.format) {
            case cli::Format::kText: {
                const std::size_t left = cli::Columns(line.left);
                out_ << std::string(
                            left < settings_.options.width ? settings_.options.width - left : 0,
                            ' ')
                     << line.left << "  " << line.match << "  "
                     << cli::PadColumns(line.right, settings_.options.width) << "  "
                     << cli::Escaped(path) << ":" << line.line << "\n";
                break;
            }
            case cli::Format::kTsv:
                out_ << cli::TsvField(path) << '\t' << line.line << '\t' << line.offset << '\t'
                     << cli::TsvField(line.left) << '\t' << cli::TsvField(line.match) << '\t'
                     << cli::TsvField(line.right) << '\n';
                break;
            case cli::Format::kJson:
                out_ << (written_ ? ", " : "") << "{\"file\": " << cli::JsonString(path)
                     << ", \"line\": " << line.line << ", \"offset\": " << line.offset
                     << ", \"left\": " << cli::JsonString(line.left)
                     << ", \"match\": " << cli::JsonString(line.match)
                     << ", \"right\": " << cli::JsonString(line.right) << "}";
                break;
        }
        ++written_;
    }

    void Finish() {
        if (settings_.format == cli::Format::kJson) out_ << "]}\n";
    }

  private:
    const Settings& settings_;
    std::ostream& out_;
    std::uint64_t written_ = 0;
};

}  // namespace

int RunConcord(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<cli::ParsedArgs> parsed =
        cli::ParseArgs(args, {"node", "pattern", "width", "sort", "max", "format", "encoding"},
                       error, {"numbers", "no-fold"});
    if (!parsed) return cli::UsageError(err, "concord", error);
    if (parsed->help) {
        out << kConcordUsage;
        return cli::kExitOk;
    }
    Settings settings;
    error = ReadSettings(*parsed, settings);
    if (!error.empty()) return cli::UsageError(err, "concord", error);
    std::optional<analysis::ConcordancePattern> pattern;
    try {
        if (settings.node_text) {
            settings.options.node =
                analysis::SpellNodeWord(*settings.node_text, settings.options.rules, nullptr);
        } else {
            pattern.emplace(*settings.pattern_text);
            settings.options.pattern = &*pattern;
        }
    } catch (const analysis::NotAWord& failure) {
        return cli::UsageError(err, "concord", std::string("--node ") + failure.what());
    } catch (const analysis::BadPattern& failure) {
        return cli::UsageError(
            err, "concord",
            "--pattern " + cli::Quoted(*settings.pattern_text) + ": " + failure.what());
    }

    LineWriter writer(settings, out);
    const analysis::ConcordanceRun run{settings.options, settings.sort, settings.max};
    try {
        analysis::FindConcordances(
            settings.paths.size(),
            [&](std::size_t f) {
                input::Opened opened = input::OpenInput(settings.paths[f]);
                if (!opened) throw analysis::ConcordanceTextError(f, opened.error);
                return std::move(opened.source);
            },
            run,
            [&](analysis::ConcordanceLine&& line) { writer.Write(settings.paths[line.text], line); },
            [&](std::size_t f, std::uint64_t replaced) {
                if (replaced > 0)
                    err << "quorvel-cli: warning: " << cli::Quoted(settings.paths[f]) << ": "
                        << replaced
                        << (replaced == 1 ? " ill-formed byte sequence" : " ill-formed byte sequences")
                        << " replaced by U+FFFD\n";
            });
    } catch (const analysis::ConcordanceTextError& failure) {
        return cli::FileError(err, settings.paths[failure.text()], cli::Escaped(failure.what()));
    }
    writer.Finish();
    return cli::kExitOk;
}
