// quorvel-cli merge: the sum of complete count tables written by quorvel-cli kmers.
#include <map>
#include <thread>

#include "analysis/kmers/kmer_counts_file.h"
#include "analysis/kmers/kmer_merge.h"
#include "analysis/kmers/kmer_row_sort.h"
#include "analysis/kmers/kmer_table_reader.h"
#include "cli/commands.h"
#include "cli/kmers_options.h"
#include "cli/kmers_output.h"
#include "cli/memory_option.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/out_of_memory.h"
#include "input/open_input.h"

namespace {

constexpr const char* kMergeUsage =
    "Usage: quorvel-cli merge COUNTS... [--top N | --all] [--min-count C] [--histogram]\n"
    "                         [--format text|tsv|json|counts] [--memory SIZE] [--tmp-dir DIR]\n"
    "                         [--threads T]\n"
    "Sums the count tables in the files COUNTS (\"-\" for standard input), each the output of\n"
    "'quorvel-cli kmers' with every row: a counts file (--format counts), or TSV or JSON\n"
    "(which keep every row unless --top or --min-count cut them), told by the content, so\n"
    "that a corpus counted in parts, file by file or machine by machine, is reduced to the\n"
    "count of the whole. The counts of each word add up, and so do the counted and skipped\n"
    "words; the frequencies, the entropy and the order are worked out again. Every table must\n"
    "have the same k, step and canonical choice. The result is written as kmers writes it,\n"
    "under the file name \"merged\", with the same --top, --all, --min-count, --histogram and\n"
    "--format; --format counts writes a counts file to merge again.\n"
    "Memory: at most --memory SIZE (bytes, or with K, M, G, T as binary units: 500M, 2.5G;\n"
    "default half of the physical memory), whatever the number of words: counts files are\n"
    "merged as they are read, and TSV or JSON rows are sorted in runs put aside in temporary\n"
    "files in --tmp-dir DIR (default $TMPDIR, else /tmp), which may take about 4 bytes a row\n"
    "read; ranked rows of the sum take as much again. Temporary files never outlive the run.\n"
    "--threads T merges many files in groups on T threads (default: every core); the result\n"
    "is the same for any T.\n"
    "A sum of counts or totals beyond 18446744073709551615 is an error.\n"
    "Exit codes: 0 done; 1 a file cannot be read, is not a count table, or its sums overflow;\n"
    "2 bad usage, or tables that cannot be summed (cut by --top or --min-count, a histogram,\n"
    "other settings).\n"
    "Examples:\n"
    "  quorvel-cli kmers a.fa --all -k 21 --format counts -o a.counts\n"
    "  quorvel-cli kmers b.fa --all -k 21 --format counts -o b.counts\n"
    "  quorvel-cli merge a.counts b.counts --histogram --format tsv\n"
    "      Counts two files apart, then writes the count-of-counts of the two together.\n"
    "  quorvel-cli merge part1.tsv part2.tsv --top 20\n"
    "      The 20 most counted words of two complete TSV tables summed.\n";

// The count-of-counts of the rows as they pass: small counts in a table, the rest in a map.
class HistogramTally {
  public:
    void Add(std::uint64_t count) {
        if (count < small_.size()) {
            ++small_[count];
        } else {
            ++large_[count];
        }
    }
    std::vector<analysis::HistogramBin> Bins() const {
        std::vector<analysis::HistogramBin> bins;
        for (std::size_t count = 1; count < small_.size(); ++count)
            if (small_[count] != 0) bins.push_back({count, small_[count]});
        for (const auto& [count, kmers] : large_) bins.push_back({count, kmers});
        return bins;
    }

  private:
    std::vector<std::uint64_t> small_ = std::vector<std::uint64_t>(1 << 16);
    std::map<std::uint64_t, std::uint64_t> large_;
};

// The settings and sums of the merged tables, as the writer of `Head` takes them.
template <class Head>
Head SumTotals(const analysis::KmerMerge& merge) {
    Head head;
    head.k = merge.First().k;
    head.step = merge.First().step;
    head.canonical = merge.First().canonical;
    head.words = merge.Words();
    head.skipped = merge.Skipped();
    return head;
}

}  // namespace

int RunMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<cli::ParsedArgs> parsed = cli::ParseArgs(
        args, {"format", "top", "min-count", "memory", "tmp-dir", "threads"}, error,
        {"all", "histogram"});
    if (!parsed) return cli::UsageError(err, "merge", error);
    if (parsed->help) {
        out << kMergeUsage;
        return cli::kExitOk;
    }
    if (parsed->positional.empty()) return cli::UsageError(err, "merge", "expects COUNTS files");
    std::optional<cli::KmerOutput> output = cli::KmerOutputOptions(*parsed, error);
    if (!output) return cli::UsageError(err, "merge", error);
    const std::optional<std::uint64_t> memory = cli::MemoryOption(*parsed, error);
    if (!memory) return cli::UsageError(err, "merge", error);
    const std::string folder = cli::TemporaryFolderOption(*parsed);
    std::optional<int> threads = cli::ThreadsOption(*parsed, error);
    if (!threads) return cli::UsageError(err, "merge", error);
    if (*threads == 0) *threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (output->counts && cli::IsTerminal(out))
        return cli::UsageError(err, "merge", "--format counts is binary: give -o FILE or a pipe");
    const bool ranked = !output->counts && !output->histogram;

    // The merge of the inputs and the ranking of its rows share the memory when both are
    // needed; each gives half of its share to its buffer and half to reading its runs.
    const std::uint64_t merge_memory = ranked ? *memory / 2 : *memory;
    analysis::KmerSortLimits limits = analysis::KmerSortLimits::Within(merge_memory, 0.5, folder);
    limits.threads = *threads;
    analysis::KmerMerge merge(limits);
    // A table that cannot be read is a file's failure; one that cannot be summed with the
    // others is refused as a usage of the command.
    const auto fail = [&](const std::string& path, const std::string& message, bool refused) {
        if (!path.empty() && !refused) return cli::FileError(err, path, cli::Escaped(message));
        err << "quorvel-cli merge: ";
        if (!path.empty()) err << cli::Quoted(path) << ": ";
        err << cli::Escaped(message) << "\n";
        return refused ? cli::kExitUsage : cli::kExitUnreadable;
    };
    for (const std::string& path : parsed->positional) {
        cli::ReadingFile(path);
        input::Opened opened = input::OpenInput(path);
        if (!opened)
            return fail(path, opened.error.empty() ? "cannot be opened" : opened.error, false);
        if (const auto problem = analysis::ReadKmerTables(std::move(opened.source), path, merge))
            return fail(path, problem->message, problem->refused);
    }

    const analysis::KmerTableTotals& first = merge.First();
    if (output->counts) {
        analysis::KmerCountsWriter writer(SumTotals<analysis::KmerCountsHeader>(merge), folder);
        bool written = true;
        if (!merge.Merge([&](const analysis::KmerRow& row) {
                written = written && writer.Add(row.code, row.count);
            }))
            return fail(merge.ErrorName(), merge.Error(), false);
        if (!written || !writer.Finish(out)) return fail("", writer.Error(), false);
        return cli::kExitOk;
    }

    HistogramTally tally;
    analysis::KmerRowSort rank(analysis::KmerOrder::kRank, first.k,
                               analysis::KmerSortLimits::Within(*memory - merge_memory, 0.5, folder));
    bool kept = true;
    if (!merge.Merge([&](const analysis::KmerRow& row) {
            tally.Add(row.count);
            if (ranked && row.count >= output->rows.min_count) kept = kept && rank.Add(row);
        }))
        return fail(merge.ErrorName(), merge.Error(), false);
    if (!kept || !rank.Finish()) return fail("", rank.Error(), false);

    const std::vector<analysis::HistogramBin> bins = tally.Bins();
    cli::KmerResultHead head = SumTotals<cli::KmerResultHead>(merge);
    std::uint64_t rows = 0;  // The rows written: every kept one, or the top of them.
    std::uint64_t distinct = 0;
    for (const analysis::HistogramBin& bin : bins) {
        distinct += bin.kmers;
        if (bin.count >= output->rows.min_count) rows += bin.kmers;
    }
    if (output->rows.top) rows = std::min(rows, *output->rows.top);
    head.complete = output->histogram || rows == distinct;
    std::uint64_t written = 0;
    cli::KmerWriter(out, *output).WriteResult("merged", head, bins, [&](analysis::KmerRow& row) {
        return written < rows && rank.Next(row) && ++written;
    });
    if (!rank.Error().empty()) return fail("", rank.Error(), false);
    return cli::kExitOk;
}
