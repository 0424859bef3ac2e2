// quorvel-cli vocab: the vocabulary of texts in any language, with the Zipf and Heaps fits.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/vocab/power_law.h"
#include "analysis/vocab/vocab.h"
#include "analysis/vocab/vocab_dispersion.h"
#include "analysis/vocab/vocab_law.h"
#include "analysis_view/power_law_renderer.h"
#include "analysis_view/vocab_renderer.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "cli/record_run.h"
#include "cli/text_columns.h"
#include "cli/text_options.h"
#include "cli/vocab_fit_output.h"
#include "cli/walk_records.h"

namespace {

bool Has(const cli::ParsedArgs& parsed, const char* flag) { return parsed.Last(flag).has_value(); }

constexpr const char* kVocabUsage =
    "Usage: quorvel-cli vocab FILE... [--top N | --all] [--min-count C]\n"
    "                         [--stop-words LANG|FILE] [--numbers] [--no-fold]\n"
    "                         [--encoding NAME] [--zipf-ranks R] [--format text|tsv|json]\n"
    "                         [--totals] [--picture PICTURE] [--threads T]\n"
    "                         [--ngram N] [--across-sentences]\n"
    "                         [--fit [--bootstrap B] [--seed S]]\n"
    "                         [--pooled] [--dispersion [--parts P]]\n"
    "Counts the words of each text FILE (\"-\" reads standard input; compressed input is\n"
    "decompressed), in any language. Words are the word segments of the default Unicode\n"
    "word boundaries that hold a letter, kana or ideograph: an apostrophe between letters\n"
    "keeps a word whole (\"l'amour\" and \"don't\" are one word) and a hyphen splits it\n"
    "(\"state-of-the-art\" is four); with --numbers, number segments count too. Each word\n"
    "is put in NFC, so composed and decomposed accents meet, and then case-folded in full\n"
    "(the German sharp s folds to \"ss\") unless --no-fold is given.\n"
    "The text is UTF-8, or UTF-16 or UTF-32 when it starts with their byte-order mark;\n"
    "--encoding NAME reads any encoding ICU converts (latin1, windows-1252, koi8-r...).\n"
    "Ill-formed bytes become U+FFFD, one per ill-formed sequence, and are reported in one\n"
    "warning line.\n"
    "--stop-words leaves out the words of a built-in list (en, fr, de, es, ru) or of FILE,\n"
    "one word a line (a file named like a language is given as ./NAME).\n"
    "Rows: rank, word, count, frequency (count / tokens), most frequent first, equal counts\n"
    "in the order of first occurrence; --top N rows (default 50 in text, all in tsv and\n"
    "json), --all every row, --min-count C only words seen at least C times.\n"
    "Totals: tokens (words kept), types, hapax (types seen once), ttr (types / tokens),\n"
    "stopped (words left out), complete (every type is in the rows). Zipf: the exponent s of\n"
    "count ~ rank^-s over ranks 1..R (all, or --zipf-ranks R) by maximum likelihood, its\n"
    "standard error and the least-squares slope of log10 count on log10 rank. Heaps: types\n"
    "after 10^3, 10^4... tokens and after all, and types = K * tokens^beta fitted to them.\n"
    "json writes one object a FILE; tsv writes the rows (with a first column file when\n"
    "there are several FILEs), or with --totals the totals and fits as name, value lines.\n"
    "--picture draws the rank-frequency points with the Zipf line and the Heaps curve into\n"
    "PICTURE (.png, .svg, .pdf); it takes one FILE. --threads T counts on T threads (default\n"
    "all processors); the results are the same for any T.\n"
    "--ngram N (1 to 5, default 1) counts n-grams instead of words: runs of N consecutive\n"
    "words joined by one space, never across a stop word left out nor across the end of a\n"
    "sentence (ICU's sentence boundaries; single line breaks inside a paragraph are read as\n"
    "blanks, a blank line ends a paragraph). --across-sentences lets them run on across\n"
    "sentences, not paragraphs. The rows then name the unit ngram, json and the tsv totals\n"
    "give n.\n"
    "--fit asks which law the counts of the types follow (Clauset, Shalizi & Newman 2009):\n"
    "a discrete power law p(x) = x^-alpha / zeta(alpha, x_min) over the counts x >= x_min,\n"
    "x_min the count that minimises the Kolmogorov-Smirnov distance ks of the tail from its\n"
    "fit, alpha by exact maximum likelihood with its standard error; then the power law\n"
    "against the log-normal, exponential, stretched exponential and power law with\n"
    "exponential cut-off, each at its own maximum-likelihood fit over the same tail, by\n"
    "Vuong's normalised log-likelihood ratio R (positive favours the power law) and its\n"
    "p-value (for the cut-off, which holds the power law, the chi-squared p-value of the\n"
    "ratio). --bootstrap B adds the goodness-of-fit p-value over B synthetic data sets,\n"
    "fitted on every thread, drawn from --seed S (default 0). With --fit, --picture draws\n"
    "the complementary cumulative distribution of the counts with the fitted laws.\n"
    "--pooled counts several FILEs as one corpus, one after the other. --dispersion does\n"
    "too, each FILE a part, or with --parts P cuts one FILE into P parts of equal word\n"
    "counts (it reads FILE twice: not standard input), and adds to each row the range\n"
    "(parts the word occurs in), Juilland's D (1 - V / sqrt(P - 1), V the coefficient of\n"
    "variation of its relative frequencies in the parts; 1 when even) and Gries' DP (half\n"
    "the sum of |share of its occurrences - share of the corpus| over the parts; 0 when\n"
    "even), after Gries 2008.\n"
    "Exit codes: 0 done; 1 a FILE or the stop word FILE cannot be read; 2 bad usage.\n"
    "Examples:\n"
    "  quorvel-cli vocab book.txt --stop-words en --top 20\n"
    "      The 20 most frequent words of book.txt that are not English stop words.\n"
    "  zcat corpus.txt.gz | quorvel-cli vocab - --format json\n"
    "      Every word of the decompressed corpus, with the totals and fits, as JSON.\n"
    "  quorvel-cli vocab book.txt --ngram 2 --stop-words en\n"
    "      The most frequent pairs of words in a row, with no stop word between them.\n";

struct Settings {
    std::vector<std::string> paths;
    cli::Format format = cli::Format::kText;
    std::optional<std::uint64_t> top;  // Rows to write; all when empty.
    std::uint64_t min_count = 1;
    bool totals = false;
    std::optional<std::string> picture;
    analysis::VocabOptions options;
    analysis::StopWordSet stop_words;
    std::optional<analysis::PowerLawOptions> fit;  // With --fit.
    bool pooled = false;                            // Several FILEs as one corpus.
    bool dispersion = false;
    std::uint64_t parts = 0;                        // --parts P; 0 when absent.
    // With --dispersion: the spread of each row of the one (pooled) result over the parts.
    std::vector<analysis::WordDispersion> dispersed;
};

// Reads the flags into `settings`; an empty result when they are sound, or the usage error.
std::string ReadSettings(const cli::ParsedArgs& parsed, Settings& settings) {
    std::string error;
    settings.paths = parsed.positional;
    if (settings.paths.empty()) return "expects at least one FILE";
    const auto format = cli::FormatOption(parsed, error);
    if (!format) return error;
    settings.format = *format;
    settings.picture = cli::PictureOption(parsed, settings.paths, error);
    if (!error.empty()) return error;
    if (settings.picture && settings.paths.size() != 1) return "--picture takes one FILE";

    cli::RowOptions rows;
    error = cli::ReadRowOptions(parsed, settings.format, rows);
    if (!error.empty()) return error;
    settings.top = rows.top;
    settings.min_count = rows.min_count;
    if (const auto text = parsed.Last("zipf-ranks")) {
        const auto value = cli::ParseInteger(*text, 1, INT64_MAX);
        if (!value)
            return "--zipf-ranks takes a whole number of at least 1, not " + cli::Quoted(*text);
        settings.options.zipf_ranks = static_cast<std::size_t>(*value);
    }
    error = cli::ReadTextOptions(parsed, settings.options);
    if (!error.empty()) return error;
    if (Has(parsed, "fit")) {
        analysis::PowerLawOptions fit;
        fit.threads = settings.options.threads;
        if (const auto text = parsed.Last("bootstrap")) {
            const auto value = cli::ParseInteger(*text, 0, 1000000);
            if (!value)
                return "--bootstrap takes a number from 0 to 1000000, not " + cli::Quoted(*text);
            fit.bootstrap = static_cast<std::uint64_t>(*value);
        }
        if (const auto text = parsed.Last("seed")) {
            const auto value = cli::ParseInteger(*text, 0, INT64_MAX);
            if (!value) return "--seed takes a whole number, not " + cli::Quoted(*text);
            fit.seed = static_cast<std::uint64_t>(*value);
        }
        settings.fit = fit;
    } else if (Has(parsed, "bootstrap") || Has(parsed, "seed")) {
        return "--bootstrap and --seed go with --fit";
    }
    settings.dispersion = Has(parsed, "dispersion");
    settings.pooled = Has(parsed, "pooled") || settings.dispersion;
    if (const auto text = parsed.Last("parts")) {
        if (!settings.dispersion) return "--parts goes with --dispersion";
        const auto value = cli::ParseInteger(*text, 0, 1000000);
        if (!value) return "--parts takes a number from 2 to 1000000, not " + cli::Quoted(*text);
        if (*value < 2) return "--dispersion needs at least two parts, not " + *text;
        settings.parts = static_cast<std::uint64_t>(*value);
        if (settings.paths.size() != 1) return "--parts takes one FILE";
        if (settings.paths.front() == "-") return "--parts reads FILE twice, not standard input";
        if (settings.options.ngram > 1) return "--parts cuts a text by words, not n-grams";
    }
    if (settings.dispersion && settings.parts == 0 && settings.paths.size() < 2)
        return "--dispersion needs at least two parts: several FILEs or --parts P";
    settings.totals = Has(parsed, "totals");
    if (settings.totals && settings.format != cli::Format::kTsv)
        return "--totals goes with --format tsv";
    return "";
}

std::string Real(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A fitted value, or `missing` when there was too little to fit.
std::string Fitted(bool fitted, const char* format, double value, const char* missing) {
    return fitted ? Real(format, value) : missing;
}

// A fitted value in the shortest form that reads back to the same number, for TSV and JSON.
std::string Exact(bool fitted, double value, const char* missing) {
    return fitted ? cli::ShortestNumber(value) : missing;
}

double Ratio(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0 : static_cast<double>(part) / static_cast<double>(whole);
}

// The parts a --dispersion result was spread over.
std::uint64_t Parts(const Settings& settings) {
    return settings.parts > 0 ? settings.parts : settings.paths.size();
}

// What the rows count: words, or n-grams.
const char* Unit(const Settings& settings) { return settings.options.ngram > 1 ? "ngram" : "word"; }

// The rows a result shows under the --top and --min-count settings.
std::size_t ShownRows(const analysis::VocabResult& result, const Settings& settings) {
    std::size_t rows = result.rows.size();
    if (settings.top && *settings.top < rows) rows = static_cast<std::size_t>(*settings.top);
    while (rows > 0 && result.rows[rows - 1].count < settings.min_count) --rows;
    return rows;
}

void WriteText(const std::string& path, const analysis::VocabResult& result,
               const Settings& settings, std::ostream& out) {
    const std::size_t rows = ShownRows(result, settings);
    out << cli::Escaped(path) << ": ";
    if (settings.options.ngram > 1) out << settings.options.ngram << "-grams: ";
    out << result.tokens << " tokens, " << result.types() << " types, " << result.hapax
        << " hapax, ttr " << Real("%.6f", Ratio(result.types(), result.tokens)) << ", "
        << result.stopped << " stopped";
    if (settings.dispersion) out << ", " << Parts(settings) << " parts";
    out << "\n";
    out << "rank  " << (settings.options.ngram > 1 ? "ngram" : "word ")
        << "                  count  frequency"
        << (settings.dispersion ? "  range         D        DP" : "") << "\n";
    for (std::size_t i = 0; i < rows; ++i) {
        const analysis::VocabRow& row = result.rows[i];
        const std::size_t columns = cli::Columns(row.word);
        char number[32];
        std::snprintf(number, sizeof number, "%4zu  ", i + 1);
        out << number << row.word << std::string(columns < 20 ? 20 - columns : 0, ' ');
        std::snprintf(number, sizeof number, " %7llu  %.6f",
                      static_cast<unsigned long long>(row.count), Ratio(row.count, result.tokens));
        out << number;
        if (settings.dispersion) {
            const analysis::WordDispersion& spread = settings.dispersed[i];
            std::snprintf(number, sizeof number, "  %5llu  %.6f  %.6f",
                          static_cast<unsigned long long>(spread.range), spread.juilland_d,
                          spread.dp);
            out << number;
        }
        out << "\n";
    }
    if (rows < result.rows.size())
        out << "(" << rows << " of " << result.types() << " types shown; --all shows every one)\n";
    const analysis::ZipfFit& zipf = result.zipf;
    if (zipf.fitted) {
        out << "zipf: s = " << Real("%.6f", zipf.s) << " (standard error "
            << Real("%.6g", zipf.s_stderr) << ") over ranks 1.." << zipf.ranks
            << "; least-squares slope " << Real("%.6f", zipf.ols_slope) << "\n";
    } else {
        out << "zipf: not fitted (fewer than two ranks)\n";
    }
    const analysis::HeapsFit& heaps = result.heaps;
    if (heaps.fitted) {
        out << "heaps: types = " << Real("%.6g", heaps.K) << " * tokens^"
            << Real("%.6f", heaps.beta);
    } else {
        out << "heaps: not fitted (fewer than two points)";
    }
    for (std::size_t i = 0; i < heaps.points.size(); ++i) {
        out << (i == 0 ? "; types after " : ", ") << heaps.points[i].tokens
            << " tokens: " << heaps.points[i].types;
    }
    out << "\n";
}

void WriteTsvRows(const std::string* file, const analysis::VocabResult& result,
                  const Settings& settings, std::ostream& out) {
    const std::size_t rows = ShownRows(result, settings);
    for (std::size_t i = 0; i < rows; ++i) {
        const analysis::VocabRow& row = result.rows[i];
        if (file) out << cli::TsvField(*file) << '\t';
        out << i + 1 << '\t' << row.word << '\t' << row.count << '\t'
            << cli::ShortestNumber(Ratio(row.count, result.tokens));
        if (settings.dispersion) {
            const analysis::WordDispersion& spread = settings.dispersed[i];
            out << '\t' << spread.range << '\t' << cli::ShortestNumber(spread.juilland_d) << '\t'
                << cli::ShortestNumber(spread.dp);
        }
        out << '\n';
    }
}

void WriteTsvTotals(const std::string* file, const analysis::VocabResult& result,
                    const Settings& settings, std::ostream& out) {
    const auto line = [&](const std::string& name, const std::string& value) {
        if (file) out << cli::TsvField(*file) << '\t';
        out << name << '\t' << value << '\n';
    };
    const analysis::ZipfFit& zipf = result.zipf;
    const analysis::HeapsFit& heaps = result.heaps;
    if (settings.options.ngram > 1) line("n", std::to_string(settings.options.ngram));
    line("tokens", std::to_string(result.tokens));
    line("types", std::to_string(result.types()));
    line("hapax", std::to_string(result.hapax));
    line("ttr", cli::ShortestNumber(Ratio(result.types(), result.tokens)));
    line("stopped", std::to_string(result.stopped));
    if (settings.dispersion) line("parts", std::to_string(Parts(settings)));
    line("complete", ShownRows(result, settings) == result.rows.size() ? "true" : "false");
    line("zipf_s", Exact(zipf.fitted, zipf.s, "nan"));
    line("zipf_s_stderr", Exact(zipf.fitted, zipf.s_stderr, "nan"));
    line("zipf_ols_slope", Exact(zipf.fitted, zipf.ols_slope, "nan"));
    line("zipf_ranks", std::to_string(zipf.ranks));
    for (const analysis::HeapsPoint& point : heaps.points)
        line("heaps_types_" + std::to_string(point.tokens), std::to_string(point.types));
    line("heaps_beta", Exact(heaps.fitted, heaps.beta, "nan"));
    line("heaps_K", Exact(heaps.fitted, heaps.K, "nan"));
}

// `fit` is the --fit object, written as the member "fit" when not empty.
void WriteJson(const std::string& path, const analysis::VocabResult& result,
               const Settings& settings, const std::string& fit, std::ostream& out) {
    const std::size_t rows = ShownRows(result, settings);
    out << "{\"file\": " << cli::JsonString(path);
    if (settings.options.ngram > 1) out << ", \"n\": " << settings.options.ngram;
    out << ", \"rows\": [";
    for (std::size_t i = 0; i < rows; ++i) {
        const analysis::VocabRow& row = result.rows[i];
        out << (i ? ", " : "") << "{\"rank\": " << i + 1 << ", \"" << Unit(settings)
            << "\": " << cli::JsonString(row.word) << ", \"count\": " << row.count
            << ", \"frequency\": " << cli::ShortestNumber(Ratio(row.count, result.tokens));
        if (settings.dispersion) {
            const analysis::WordDispersion& spread = settings.dispersed[i];
            out << ", \"range\": " << spread.range
                << ", \"D\": " << cli::ShortestNumber(spread.juilland_d)
                << ", \"DP\": " << cli::ShortestNumber(spread.dp);
        }
        out << "}";
    }
    const analysis::ZipfFit& zipf = result.zipf;
    const analysis::HeapsFit& heaps = result.heaps;
    out << "], \"totals\": {\"tokens\": " << result.tokens << ", \"types\": " << result.types()
        << ", \"hapax\": " << result.hapax
        << ", \"ttr\": " << cli::ShortestNumber(Ratio(result.types(), result.tokens))
        << ", \"stopped\": " << result.stopped;
    if (settings.dispersion) out << ", \"parts\": " << Parts(settings);
    out << ", \"complete\": " << (rows == result.rows.size() ? "true" : "false") << "}";
    out << ", \"zipf\": {\"s\": " << Exact(zipf.fitted, zipf.s, "null")
        << ", \"s_stderr\": " << Exact(zipf.fitted, zipf.s_stderr, "null")
        << ", \"ols_slope\": " << Exact(zipf.fitted, zipf.ols_slope, "null")
        << ", \"ranks\": " << zipf.ranks << "}";
    out << ", \"heaps\": {\"points\": [";
    for (std::size_t i = 0; i < heaps.points.size(); ++i) {
        out << (i ? ", " : "") << "{\"tokens\": " << heaps.points[i].tokens
            << ", \"types\": " << heaps.points[i].types << "}";
    }
    out << "], \"beta\": " << Exact(heaps.fitted, heaps.beta, "null")
        << ", \"K\": " << Exact(heaps.fitted, heaps.K, "null") << "}";
    if (!fit.empty()) out << ", \"fit\": " << fit;
    out << "}\n";
}

}  // namespace

int RunVocab(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<cli::ParsedArgs> parsed = cli::ParseArgs(
        args,
        cli::WithTextOptions({"top", "min-count", "zipf-ranks", "format", "picture", "bootstrap",
                              "seed", "parts"},
                             cli::kTextValued),
        error,
        cli::WithTextOptions({"all", "totals", "fit", "pooled", "dispersion"}, cli::kTextFlags));
    if (!parsed) return cli::UsageError(err, "vocab", error);
    if (parsed->help) {
        out << kVocabUsage;
        return cli::kExitOk;
    }
    Settings settings;
    error = ReadSettings(*parsed, settings);
    if (!error.empty()) return cli::UsageError(err, "vocab", error);
    if (!cli::LoadStopWords(*parsed, settings.options, settings.stop_words, err))
        return cli::kExitUnreadable;

    // Every FILE is counted before anything is written, so that an unreadable one leaves
    // the output empty.
    std::vector<analysis::VocabResult> results;
    for (const std::string& path : settings.paths) {
        std::optional<analysis::VocabResult> result =
            cli::CountTextFile(path, settings.options, err);
        if (!result) return cli::kExitUnreadable;
        results.push_back(std::move(*result));
    }
    // The names the results are written under: one for a pooled corpus.
    std::vector<std::string> labels = settings.paths;
    if (settings.parts > 0) {
        // Counted again, now that its length in words is known, part by part.
        analysis::VocabOptions by_parts = settings.options;
        by_parts.part_ends = analysis::EqualPartEnds(results.front().tokens, settings.parts);
        by_parts.part_ends.pop_back();
        std::optional<analysis::VocabResult> cut =
            cli::CountTextFile(settings.paths.front(), by_parts, err);
        if (!cut) return cli::kExitUnreadable;
        if (cut->tokens != results.front().tokens)
            return cli::ChangedWhileRead(err, settings.paths.front());
        std::vector<analysis::VocabResult> parts = std::move(cut->parts);
        cut->parts.clear();
        settings.dispersed = analysis::Disperse(parts, *cut);
        results = {std::move(*cut)};
    } else if (settings.pooled && results.size() > 1) {
        analysis::VocabResult pooled =
            analysis::PoolVocabularies(results, settings.options.zipf_ranks);
        if (settings.dispersion) settings.dispersed = analysis::Disperse(results, pooled);
        results = {std::move(pooled)};
        std::string joined;
        for (const std::string& path : settings.paths) joined += (joined.empty() ? "" : " + ") + path;
        labels = {joined};
    }
    // The law of each text's counts, with --fit.
    std::vector<analysis::PowerLawFit> fits;
    if (settings.fit) {
        for (const analysis::VocabResult& result : results)
            fits.push_back(analysis::FitVocabularyLaw(result, *settings.fit));
    }
    if (settings.picture) {
        const analysis::VocabResult& result = results.front();
        const std::string& title = labels.front();
        int code = cli::kExitOk;
        if (settings.fit) {
            // With --fit the picture shows which law the counts follow.
            const analysis::LawCurves curves = analysis::VocabularyLawCurves(result, fits.front());
            code = cli::WriteRenderedPicture(
                *settings.picture,
                [&](CDC& dc) {
                    DrawPowerLawPicture(dc, curves.observed, curves.fitted, fits.front(), title);
                },
                PowerLawPictureSize(), err);
        } else {
            code = cli::WriteRenderedPicture(
                *settings.picture, [&](CDC& dc) { DrawVocabPicture(dc, result, title); },
                VocabPictureSize(), err);
        }
        if (code != cli::kExitOk) return code;
    }

    const bool several = labels.size() > 1;
    if (settings.format == cli::Format::kTsv) {
        if (settings.totals) {
            out << (several ? "file\t" : "") << "name\tvalue\n";
        } else {
            out << (several ? "file\t" : "") << "rank\t" << Unit(settings)
                << "\tcount\tfrequency" << (settings.dispersion ? "\trange\tD\tDP" : "") << "\n";
        }
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        const std::string& path = labels[i];
        const std::string* file = several ? &path : nullptr;
        switch (settings.format) {
            case cli::Format::kText:
                if (i > 0) out << "\n";
                WriteText(path, results[i], settings, out);
                if (settings.fit) cli::WriteFitText(fits[i], out);
                break;
            case cli::Format::kTsv:
                if (settings.totals) {
                    WriteTsvTotals(file, results[i], settings, out);
                    if (settings.fit) {
                        cli::ForEachFitValue(
                            fits[i], [&](const std::string& name, const std::string& value) {
                                out << (file ? *file + "\t" : "") << name << '\t' << value << '\n';
                            });
                    }
                } else {
                    WriteTsvRows(file, results[i], settings, out);
                }
                break;
            case cli::Format::kJson:
                WriteJson(path, results[i], settings,
                          settings.fit ? cli::FitJson(fits[i]) : std::string(), out);
                break;
        }
    }
    return cli::kExitOk;
}
