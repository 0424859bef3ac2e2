// quorvel-cli merge: the sum of complete count tables written by quorvel-cli kmers.
#include "analysis/kmer_merge.h"
#include "cli/commands.h"
#include "cli/kmers_input.h"
#include "cli/kmers_options.h"
#include "cli/kmers_output.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "input/file_source.h"

namespace {

constexpr const char* kMergeUsage =
    "Usage: quorvel-cli merge COUNTS... [--top N | --all] [--min-count C] [--histogram]\n"
    "                         [--format text|tsv|json]\n"
    "Sums the count tables in the files COUNTS (\"-\" for standard input), each the TSV or\n"
    "JSON output of 'quorvel-cli kmers' with every row (TSV and JSON keep every row unless\n"
    "--top or --min-count cut them), so that a corpus counted in parts, file by file or\n"
    "machine by machine, is reduced to the count of the whole. The counts of each word add\n"
    "up, and so do the counted and skipped words; the frequencies, the entropy and the order\n"
    "are worked out again. Every table must have the same k, step and canonical choice.\n"
    "The result is written as kmers writes it, under the file name \"merged\", with the same\n"
    "--top, --all, --min-count, --histogram and --format.\n"
    "Exit codes: 0 done; 1 a file cannot be read or is not a count table; 2 bad usage, or\n"
    "tables that cannot be summed (cut by --top or --min-count, a histogram, other\n"
    "settings).\n"
    "Example: quorvel-cli kmers a.fa --all -k 21 --format tsv > a.tsv (and so for b.fa);\n"
    "         quorvel-cli merge a.tsv b.tsv --histogram --format tsv\n";

}  // namespace

int RunMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<cli::ParsedArgs> parsed =
        cli::ParseArgs(args, {"format", "top", "min-count"}, error, {"all", "histogram"});
    if (!parsed) return cli::UsageError(err, "merge", error);
    if (parsed->help) {
        out << kMergeUsage;
        return cli::kExitOk;
    }
    if (parsed->positional.empty()) return cli::UsageError(err, "merge", "expects COUNTS files");
    const std::optional<cli::KmerOutput> output = cli::KmerOutputOptions(*parsed, error);
    if (!output) return cli::UsageError(err, "merge", error);

    analysis::KmerMerge merge;
    for (const std::string& path : parsed->positional) {
        input::Opened opened = input::OpenPath(path);
        if (!opened) return cli::Unreadable(err, path);
        if (const auto problem = cli::ReadKmerTables(*opened.source, merge)) {
            err << "quorvel-cli merge: " << cli::Quoted(path) << ": "
                << cli::Escaped(problem->message) << "\n";
            return problem->refused ? cli::kExitUsage : cli::kExitUnreadable;
        }
    }
    cli::KmerWriter(out, *output).Write("merged", merge.Take());
    return cli::kExitOk;
}
