// quorvel-cli dfa: detrended fluctuation analysis of each record's walk, and the exponent
// alpha of its long-range correlation.
#include <cstdio>
#include <limits>
#include <sstream>
#include <thread>

#include "analysis/walk/dfa.h"
#include "analysis_view/dfa_renderer.h"
#include "cli/commands.h"
#include "cli/file_arguments.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "cli/record_run.h"
#include "cli/walk_records.h"

namespace {

using analysis::DfaResult;
using analysis::DfaSize;

constexpr const char* kDfaUsage =
    "Usage: quorvel-cli dfa FILE... [--up BASES] [--order 1|2] [--min-box N] [--max-box N]\n"
    "                       [--sizes K] [--fit A:B] [--record NAME|N] [--threads T] [--rna]\n"
    "                       [--format text|tsv|json] [--picture PICTURE]\n"
    "Detrended fluctuation analysis of the walk of each record of each FILE (\"-\" for\n"
    "standard input; GenBank, FASTA, FASTQ, EMBL or bare sequence, compressed or not): each\n"
    "base in --up BASES (default ct) steps +1, each other of a, c, g, t -1; other characters\n"
    "are left out.\n"
    "The walk of N steps is cut into boxes of n points from its start, a polynomial of degree\n"
    "--order (default 1) is fitted to it in each box, and F(n) is the root mean square of\n"
    "the residuals. The K sizes (--sizes K, default 24, at least 2) are spread evenly on a\n"
    "logarithmic scale from --min-box (default 8, at least order + 2) to --max-box (default\n"
    "N / 4, at most N). alpha is the slope of log10 F against log10 n over the sizes within\n"
    "--fit A:B (default all), with its standard error, the intercept and r2; 0.5 means\n"
    "uncorrelated steps, more means long-range correlation.\n"
    "F(n) is exact to 1e-9 for walks of any length; memory is 1.3 bits a base of the largest\n"
    "record. --threads T (default every core) does not change the results.\n"
    "--record NAME|N takes the record named NAME, or the N-th record.\n"
    "--rna reads U (either case) as T.\n"
    "--format: text (the table and the fit), tsv (rows of record, n, boxes, F) or json (one\n"
    "object per record per line). --picture draws log F against log n, the points and the\n"
    "fitted line, of the first (or chosen) record into PICTURE (.png, .svg, .pdf).\n"
    "Exit codes: 0 done; 1 a FILE cannot be read or a series is shorter than 4 * min box;\n"
    "2 bad usage, no such record, or a --max-box longer than a series.\n"
    "Examples:\n"
    "  quorvel-cli dfa chr1.fa.gz --up ag --order 2 --fit 100:100000\n"
    "      The purine walk of chr1, detrended by parabolas, alpha fitted from 100 to 100000.\n"
    "  quorvel-cli dfa genome.fa --format tsv --picture dfa.png\n"
    "      F(n) of every record as TSV rows, the first record's fit drawn into dfa.png.\n";

std::string Fixed(double value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void WriteText(const std::string& path, const DfaResult& r, const analysis::DfaOptions& options,
               std::ostream& out) {
    out << "record " << cli::Escaped(r.record.name) << " (" << r.record.index << ") of "
        << cli::Escaped(path) << ": " << r.bases << " bases, up " << options.up << ", order "
        << options.order << "\n";
    out << "           n        boxes  F\n";
    char line[96];
    for (const DfaSize& size : r.sizes) {
        std::snprintf(line, sizeof line, "%12lld %12lld  %s\n", static_cast<long long>(size.n),
                      static_cast<long long>(size.boxes), cli::ShortestNumber(size.F).c_str());
        out << line;
    }
    const analysis::DfaFit& fit = r.fit;
    if (!fit.alpha) {
        out << "alpha: none (fewer than two sizes with F > 0 in the fit)\n";
        return;
    }
    out << "alpha " << Fixed(*fit.alpha, "%.4f");
    if (fit.alpha_stderr) out << " +- " << Fixed(*fit.alpha_stderr, "%.4f");
    out << ", intercept " << Fixed(*fit.intercept, "%.4f");
    if (fit.r2) out << ", r2 " << Fixed(*fit.r2, "%.5f");
    out << "\n";
}

void WriteTsv(const DfaResult& r, std::ostream& out) {
    for (const DfaSize& size : r.sizes)
        out << cli::TsvField(r.record.name) << '\t' << size.n << '\t' << size.boxes << '\t'
            << cli::ShortestNumber(size.F) << '\n';
}

void WriteJson(const std::string& path, const DfaResult& r, const analysis::DfaOptions& options,
               std::ostream& out) {
    out << "{\"file\": " << cli::JsonString(path)
        << ", \"record\": " << cli::JsonString(r.record.name) << ", \"index\": " << r.record.index
        << ", \"up\": " << cli::JsonString(options.up) << ", \"order\": " << options.order
        << ", \"bases\": " << r.bases << ", \"sizes\": [";
    for (std::size_t i = 0; i < r.sizes.size(); ++i)
        out << (i ? ", " : "") << "{\"n\": " << r.sizes[i].n << ", \"boxes\": " << r.sizes[i].boxes
            << ", \"F\": " << cli::ShortestNumber(r.sizes[i].F) << "}";
    out << "], \"alpha\": " << cli::JsonNumber(r.fit.alpha)
        << ", \"alpha_stderr\": " << cli::JsonNumber(r.fit.alpha_stderr)
        << ", \"intercept\": " << cli::JsonNumber(r.fit.intercept)
        << ", \"r2\": " << cli::JsonNumber(r.fit.r2) << "}\n";
}

constexpr std::int64_t kLargestBox = analysis::kDfaLargestBox;

// "--NAME takes ..." for an option whose value is not a whole number within [low, high].
std::optional<std::int64_t> IntegerOption(const cli::ParsedArgs& parsed, const std::string& name,
                                          std::int64_t low, std::int64_t high,
                                          const std::string& what, std::string& error) {
    const std::optional<std::string> text = parsed.Last(name);
    if (!text) return std::nullopt;
    const std::optional<std::int64_t> value = cli::ParseInteger(*text, low, high);
    if (!value) error = "--" + name + " takes " + what + ", not " + cli::Quoted(*text);
    return value;
}

}  // namespace

int RunDfa(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const cli::FileCommand command{"dfa",
                                   kDfaUsage,
                                   {"up", "order", "min-box", "max-box", "sizes", "fit", "threads"},
                                   {},
                                   true};
    int code = cli::kExitOk;
    const std::optional<cli::FileArguments> args =
        cli::ParseFileArguments(command, arguments, out, err, code);
    if (!args) return code;
    const cli::ParsedArgs& parsed = args->parsed;
    std::string error;

    analysis::DfaOptions options;
    options.threads = std::max(1u, std::thread::hardware_concurrency());
    if (const auto text = parsed.Last("up")) {
        const std::optional<std::string> bases = cli::BaseLetters(*text);
        if (!bases)
            return cli::UsageError(err, "dfa",
                                   "--up takes bases among a, c, g, t, not " + cli::Quoted(*text));
        options.up = *bases;
    }
    if (const auto order = IntegerOption(parsed, "order", 1, 2, "1 or 2", error))
        options.order = static_cast<int>(*order);
    if (const auto n = IntegerOption(parsed, "min-box", 1, kLargestBox,
                                     "a box size from 1 to 2147483648", error))
        options.min_box = *n;
    options.max_box =
        IntegerOption(parsed, "max-box", 1, kLargestBox, "a box size from 1 to 2147483648", error);
    if (const auto k =
            IntegerOption(parsed, "sizes", 2, 100000, "a number of sizes from 2 to 100000", error))
        options.size_count = static_cast<int>(*k);
    if (const auto t =
            IntegerOption(parsed, "threads", 1, 1024, "a number of threads from 1 to 1024", error))
        options.threads = static_cast<unsigned>(*t);
    if (!error.empty()) return cli::UsageError(err, "dfa", error);
    if (const auto text = parsed.Last("fit")) {
        const std::size_t colon = text->find(':');
        const auto a = colon == std::string::npos
                           ? std::nullopt
                           : cli::ParseInteger(text->substr(0, colon), 1, kLargestBox);
        const auto b =
            a ? cli::ParseInteger(text->substr(colon + 1), *a, kLargestBox) : std::nullopt;
        if (!b)
            return cli::UsageError(
                err, "dfa",
                "--fit takes A:B, box sizes with 1 <= A <= B, not " + cli::Quoted(*text));
        options.fit = std::make_pair(*a, *b);
    }
    if (const std::string problem = analysis::DfaOptionsError(options); !problem.empty())
        return cli::UsageError(err, "dfa", problem);
    // Results are held until every file is read and the picture is written: a run that fails
    // on its only input, or on its picture, prints nothing on standard output.
    std::ostringstream held;
    std::optional<std::pair<std::string, DfaResult>> drawn;  // The first record, for the picture.
    std::size_t records = 0;
    for (const std::string& path : args->files) {
        std::vector<DfaResult> results;
        analysis::DfaAnalysis analysis(
            options, [&](DfaResult&& result) { results.push_back(std::move(result)); });
        bool whole = false;
        code = std::max(code, cli::ReadWalkRecords(*args, path, analysis, err, whole,
                                                   static_cast<int>(options.threads)));
        if (!whole) continue;  // A file that could not be read gives no results at all.
        for (const DfaResult& r : results) {
            if (r.problem == DfaResult::Problem::kTooShort) {
                code = std::max(code,
                                cli::FileError(err, path,
                                               "record " + cli::Quoted(r.record.name) +
                                                   " has a series of " + std::to_string(r.bases) +
                                                   " bases, shorter than 4 * min box (" +
                                                   std::to_string(4 * options.min_box) + ")"));
                continue;
            }
            if (r.problem == DfaResult::Problem::kMaxBeyondSeries) {
                code = cli::UsageError(err, "dfa",
                                       "--max-box " + std::to_string(*options.max_box) +
                                           " is longer than the series of record " +
                                           cli::Quoted(r.record.name) + " in " + cli::Quoted(path) +
                                           " (" + std::to_string(r.bases) + " bases)");
                continue;
            }
            ++records;
            if (args->picture && !drawn) drawn.emplace(path, r);
            switch (args->format) {
                case cli::Format::kText:
                    WriteText(path, r, options, held);
                    break;
                case cli::Format::kTsv:
                    WriteTsv(r, held);
                    break;
                case cli::Format::kJson:
                    WriteJson(path, r, options, held);
                    break;
            }
        }
    }
    if (args->picture && !drawn && code == cli::kExitOk) {
        err << "quorvel-cli dfa: no record to draw in " << cli::Quoted(*args->picture) << "\n";
        code = cli::kExitUnreadable;
    }
    if (args->picture && drawn) {
        if (records > 1) cli::SayWhichRecordIsDrawn(*args, drawn->first, drawn->second.record, err);
        const DfaResult& result = drawn->second;
        const int written = cli::WriteRenderedPicture(
            *args->picture, [&](CDC& dc) { DrawDfa(dc, result, options); }, DfaPictureSize(), err);
        if (written != cli::kExitOk) return written;
    }
    if (records > 0 && args->format == cli::Format::kTsv) out << "record\tn\tboxes\tF\n";
    out << held.str();
    return code;
}
