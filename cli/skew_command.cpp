// quorvel-cli skew: base skew in windows along each record, and where the cumulative walk
// turns (for GC skew, the replication origin and terminus).
#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

#include "analysis/walk/skew.h"
#include "analysis_view/skew_renderer.h"
#include "cli/commands.h"
#include "cli/file_arguments.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "cli/record_run.h"
#include "cli/walk_records.h"

namespace {

using analysis::SkewResult;
using analysis::SkewWindow;

constexpr const char* kSkewUsage =
    "Usage: quorvel-cli skew FILE... [--up BASES] [--down BASES] [--window W] [--step S]\n"
    "                        [--circular] [--record NAME|N] [--rna] [--format text|tsv|json]\n"
    "                        [--cumulative] [--picture PICTURE] [--threads T]\n"
    "Counts the bases of each record of each FILE (\"-\" for standard input; GenBank, FASTA,\n"
    "FASTQ, EMBL or bare sequence, compressed or not) in windows of W characters (--window W,\n"
    "default 10000) starting at 1, 1+S, 1+2S, ... (--step S, default S = W), with the skew\n"
    "(up - down) / (up + down) and the GC share (g + c) / (a + c + g + t) of each. Bases in\n"
    "--up (default g) count up,\n"
    "those in --down (default c) down, the others neither; the two sets are disjoint.\n"
    "Positions count every sequence character, N and other letters included.\n"
    "A window that runs past the end of the record is cut there, or with --circular completed\n"
    "from the record's start (its end then lies below its start). The cumulative walk adds\n"
    "+1 for up, -1 for down at every base: its minimum and maximum, each at the first\n"
    "position that reaches it (for GC skew, the predicted origin and terminus), and its end.\n"
    "--record NAME|N takes the record named NAME, or the N-th record.\n"
    "--rna reads U (either case) as T: it counts up or down as T does.\n"
    "--threads T (default every core) does not change the results.\n"
    "--format: text (the table and the walk), tsv (one row per window, the record first;\n"
    "with --cumulative one row per record with the walk instead) or json (one object per\n"
    "record per line). --picture draws the first (or chosen) record's skew and walk into\n"
    "PICTURE (.png, .svg, .pdf).\n"
    "Exit codes: 0 done; 1 a FILE cannot be read; 2 bad usage or no such record.\n"
    "Examples:\n"
    "  quorvel-cli skew genome.fa --window 50000 --step 10000 --circular\n"
    "      The GC skew of overlapping 50 kb windows of a circular genome, and its walk.\n"
    "  quorvel-cli skew genome.gb --cumulative --format tsv --picture skew.png\n"
    "      The walk's minimum, maximum and end of each record as TSV, the first drawn.\n";

struct FileResults {
    std::string path;
    std::vector<SkewResult> results;
};

void WriteText(const FileResults& file, const analysis::SkewOptions& options, std::ostream& out) {
    char line[192];
    for (const SkewResult& r : file.results) {
        out << "record " << cli::Escaped(r.record.name) << " (" << r.record.index << ") of "
            << cli::Escaped(file.path) << ": " << r.length << " characters, up " << options.up
            << ", down " << options.down << ", windows of " << options.window << " every "
            << options.step << (options.circular ? ", circular" : "") << "\n";
        out << "     start        end          a          c          g          t      other"
               "     skew       gc\n";
        for (const SkewWindow& w : r.windows) {
            const auto fixed = [](const std::optional<double>& v) {
                char text[16];
                if (!v) return std::string("       -");
                std::snprintf(text, sizeof text, "%8.4f", *v);
                return std::string(text);
            };
            std::snprintf(
                line, sizeof line, "%10lld %10lld %10lld %10lld %10lld %10lld %10lld %s %s\n",
                static_cast<long long>(w.start), static_cast<long long>(w.end),
                static_cast<long long>(w.a), static_cast<long long>(w.c),
                static_cast<long long>(w.g), static_cast<long long>(w.t),
                static_cast<long long>(w.other), fixed(w.skew).c_str(), fixed(w.gc).c_str());
            out << line;
        }
        const analysis::SkewCumulative& cum = r.cumulative;
        if (cum.min) {
            out << "cumulative: min " << *cum.min << " at " << *cum.min_position << ", max "
                << *cum.max << " at " << *cum.max_position << ", end " << cum.end << "\n";
        } else {
            out << "cumulative: no bases, end 0\n";
        }
    }
}

std::string Field(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "";
}

void WriteTsvWindows(const FileResults& file, std::ostream& out) {
    for (const SkewResult& r : file.results)
        for (const SkewWindow& w : r.windows)
            out << cli::TsvField(r.record.name) << '\t' << w.start << '\t' << w.end << '\t' << w.a
                << '\t' << w.c << '\t' << w.g << '\t' << w.t << '\t' << w.other << '\t'
                << cli::TsvNumber(w.skew) << '\t' << cli::TsvNumber(w.gc) << '\n';
}

void WriteTsvCumulative(const FileResults& file, std::ostream& out) {
    for (const SkewResult& r : file.results) {
        const analysis::SkewCumulative& cum = r.cumulative;
        out << cli::TsvField(r.record.name) << '\t' << r.length << '\t' << Field(cum.min) << '\t'
            << Field(cum.min_position) << '\t' << Field(cum.max) << '\t' << Field(cum.max_position)
            << '\t' << cum.end << '\n';
    }
}

std::string JsonInteger(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "null";
}

void WriteJson(const FileResults& file, const analysis::SkewOptions& options, std::ostream& out) {
    for (const SkewResult& r : file.results) {
        out << "{\"file\": " << cli::JsonString(file.path)
            << ", \"record\": " << cli::JsonString(r.record.name)
            << ", \"index\": " << r.record.index << ", \"length\": " << r.length
            << ", \"up\": " << cli::JsonString(options.up)
            << ", \"down\": " << cli::JsonString(options.down) << ", \"window\": " << options.window
            << ", \"step\": " << options.step << ", \"windows\": [";
        for (std::size_t i = 0; i < r.windows.size(); ++i) {
            const SkewWindow& w = r.windows[i];
            out << (i ? ", " : "") << "{\"start\": " << w.start << ", \"end\": " << w.end
                << ", \"a\": " << w.a << ", \"c\": " << w.c << ", \"g\": " << w.g
                << ", \"t\": " << w.t << ", \"other\": " << w.other
                << ", \"skew\": " << cli::JsonNumber(w.skew)
                << ", \"gc\": " << cli::JsonNumber(w.gc) << "}";
        }
        const analysis::SkewCumulative& cum = r.cumulative;
        out << "], \"cumulative\": {\"min\": " << JsonInteger(cum.min)
            << ", \"min_position\": " << JsonInteger(cum.min_position)
            << ", \"max\": " << JsonInteger(cum.max)
            << ", \"max_position\": " << JsonInteger(cum.max_position) << ", \"end\": " << cum.end
            << "}}\n";
    }
}

}  // namespace

int RunSkew(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const cli::FileCommand command{"skew",
                                   kSkewUsage,
                                   {"up", "down", "window", "step", "threads"},
                                   {"circular", "cumulative"},
                                   true};
    int code = cli::kExitOk;
    const std::optional<cli::FileArguments> args =
        cli::ParseFileArguments(command, arguments, out, err, code);
    if (!args) return code;
    const cli::ParsedArgs& parsed = args->parsed;

    analysis::SkewOptions options;
    for (const auto& [name, letters] : {std::pair{"up", &options.up}, {"down", &options.down}}) {
        if (const auto text = parsed.Last(name)) {
            const std::optional<std::string> bases = cli::BaseLetters(*text);
            if (!bases)
                return cli::UsageError(err, "skew",
                                       std::string("--") + name +
                                           " takes bases among a, c, g, t, not " +
                                           cli::Quoted(*text));
            *letters = *bases;
        }
    }
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max() / 4;
    for (const auto& [name, value] :
         {std::pair{"window", &options.window}, {"step", &options.step}}) {
        if (const auto text = parsed.Last(name)) {
            const std::optional<std::int64_t> number = cli::ParseInteger(*text, 1, kLargest);
            if (!number)
                return cli::UsageError(err, "skew",
                                       std::string("--") + name +
                                           " takes a whole number of bases of at least 1, not " +
                                           cli::Quoted(*text));
            *value = *number;
        }
    }
    if (!parsed.Last("step")) options.step = options.window;
    std::string error;
    const std::optional<int> threads = cli::ThreadsOption(parsed, error);
    if (!threads) return cli::UsageError(err, "skew", error);
    options.threads = *threads > 0 ? static_cast<unsigned>(*threads)
                                   : std::max(1u, std::thread::hardware_concurrency());
    options.circular = parsed.Last("circular").has_value();
    if (const std::string problem = analysis::SkewOptionsError(options); !problem.empty())
        return cli::UsageError(err, "skew", problem);
    const bool cumulative = parsed.Last("cumulative").has_value();
    if (cumulative && args->format != cli::Format::kTsv)
        return cli::UsageError(err, "skew", "--cumulative goes with --format tsv");

    // Results are held until every file is read and the picture is written: a run that fails
    // on its only input, or on its picture, prints nothing on standard output.
    std::vector<FileResults> files;
    std::optional<std::pair<std::string, SkewResult>> drawn;  // The first record, for the picture.
    std::size_t records = 0;
    for (const std::string& path : args->files) {
        FileResults file{path, {}};
        analysis::SkewAnalysis analysis(
            options, [&](SkewResult&& result) { file.results.push_back(std::move(result)); });
        bool whole = false;
        code = std::max(code, cli::ReadWalkRecords(*args, path, analysis, err, whole));
        if (!whole) continue;  // A file that could not be read gives no results at all.
        records += file.results.size();
        if (args->picture && !drawn && !file.results.empty()) drawn.emplace(path, file.results[0]);
        files.push_back(std::move(file));
    }
    if (args->picture && !drawn && code == cli::kExitOk) {
        err << "quorvel-cli skew: no record to draw in " << cli::Quoted(*args->picture) << "\n";
        code = cli::kExitUnreadable;
    }
    if (args->picture && drawn) {
        if (records > 1) cli::SayWhichRecordIsDrawn(*args, drawn->first, drawn->second.record, err);
        const analysis::SkewResult& result = drawn->second;
        const int written = cli::WriteRenderedPicture(
            *args->picture, [&](CDC& dc) { DrawSkew(dc, result, options); }, SkewPictureSize(),
            err);
        if (written != cli::kExitOk) return written;
    }
    if (args->format == cli::Format::kTsv && !files.empty()) {
        out << (cumulative ? "record\tlength\tmin\tmin_position\tmax\tmax_position\tend\n"
                           : "record\tstart\tend\ta\tc\tg\tt\tother\tskew\tgc\n");
    }
    for (const FileResults& file : files) {
        switch (args->format) {
            case cli::Format::kText:
                WriteText(file, options, out);
                break;
            case cli::Format::kTsv:
                cumulative ? WriteTsvCumulative(file, out) : WriteTsvWindows(file, out);
                break;
            case cli::Format::kJson:
                WriteJson(file, options, out);
                break;
        }
    }
    return code;
}
