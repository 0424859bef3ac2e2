// quorvel-cli kmers: the whole k-mer spectrum of sequence files.

#include <memory>
#include <thread>

#include "analysis/kmers/kmer_code.h"
#include "analysis/kmers/kmer_counts_file.h"
#include "analysis/kmers/kmer_summary.h"
#include "analysis/kmers/kmers.h"
#include "analysis/wordstat/edge_counter.h"
#include "analysis/wordstat/expectation.h"
#include "analysis_view/kmers_renderer.h"
#include "cli/commands.h"
#include "cli/file_arguments.h"
#include "cli/kmer_count_run.h"
#include "cli/kmers_options.h"
#include "cli/kmers_output.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "input/open_input.h"
#include "records/read_records.h"
#include "records/rna_letters.h"

namespace {

constexpr const char* kKmersUsage =
    "Usage: quorvel-cli kmers FILE... [-k K] [--step S] [--canonical] [--per-record]\n"
    "                         [--top N | --all] [--min-count C] [--max-count C] [--histogram]\n"
    "                         [--format text|tsv|json|counts] [--threads T] [--picture PICTURE]\n"
    "                         [--expected M [--sort count|ratio|z]]\n"
    "                         [--min-quality Q] [--memory SIZE] [--tmp-dir DIR]\n"
    "                         [--record NAME|N] [--rna]\n"
    "Counts every word of K bases (-k K: 1 to 31, default 6) in the records of each FILE\n"
    "(GenBank, FASTA, EMBL, FASTQ or bare sequence, told by the content; compressed or not;\n"
    "\"-\" for standard input; each read of a FASTQ file is a record). Positions are counted\n"
    "over every sequence character of a record; words start at\n"
    "positions 1, 1+S, 1+2S, ... (--step S, default 1: overlapping words; --step K tiles the\n"
    "record). A word holding anything but A, C, G, T (either case; U is not T unless --rna) is\n"
    "not counted but skipped, and shifts no later word; a word that would run past the\n"
    "record's end is neither. --canonical counts a word and its reverse complement together\n"
    "under the one of the two that comes first in a-c-g-t order.\n"
    "Each FILE is its own result, pooling its records; --per-record gives one result a record.\n"
    "--record NAME|N counts only the record named NAME, or the N-th record, of each FILE.\n"
    "--rna reads U (either case) as T, so that RNA counts as the DNA it stands for.\n"
    "Rows: kmer, count and frequency (count / counted words), most counted first, equal counts\n"
    "in a-c-g-t order; --top N rows (default 50 in text, every row in TSV and JSON), --all\n"
    "every row, --min-count C only words counted at least C times, --max-count C none counted\n"
    "more than C times. Totals in every format: words (counted), distinct, skipped,\n"
    "entropy_bits (Shannon entropy of the words), k, step, canonical, and complete (false when\n"
    "--top, --min-count or --max-count cut rows). Complete TSV or JSON results can be summed\n"
    "with 'quorvel-cli merge'. --format counts writes one FILE's whole\n"
    "count as a compact binary counts file (sorted words, about 2 to 4 bytes each) for merge;\n"
    "give it -o FILE or a pipe.\n"
    "--histogram writes the count-of-counts instead of rows: for each count c, the number n of\n"
    "distinct words seen exactly c times, ascending c; in TSV as bare lines c<TAB>n.\n"
    "--min-quality Q: a FASTQ base whose quality (Phred, offset 33) is below Q is skipped as\n"
    "an N is.\n"
    "--threads T counts on T threads (default: every core); the results are the same for any T.\n"
    "--picture also draws the top words as bars (with --histogram: the histogram on log-log\n"
    "axes) of the first result into PICTURE (.png, .svg, .pdf).\n"
    "--memory SIZE bounds the memory of the whole run, every thread and buffer included\n"
    "(4G, 500M, 2.5G: binary units; default: half of the physical memory). A count that\n"
    "would need more writes its words out in sorted runs to unnamed temporary files in\n"
    "--tmp-dir DIR (default $TMPDIR, else /tmp), which no way of ending the run leaves\n"
    "behind, and merges them as it writes the results: the results are the same. The\n"
    "temporary disk it needs is about the memory of the count in memory: up to 8 bytes a\n"
    "distinct word at k = 31 (24 GB for a 3 Gbp genome), 5 at k = 21, less where words\n"
    "repeat; ranking every row (--all) of such a count needs 16 bytes a row more. A full\n"
    "temporary disk ends the run with exit 1 and no result.\n"
    "Memory of a count in memory: up to k = 12, 8 x 4^k bytes (128 MiB at k = 12; up to\n"
    "k = 8 also 4 x 4^k for each thread); above, the sorted words (8 bytes a distinct word at\n"
    "k = 31, 5 at k = 21) and at most as much again for the words counted since they were\n"
    "last sorted, at least 192 KiB for each of the 1,024 (or 4,096) bins; beside the count,\n"
    "about 100 MB for the 16 Mbp rounds of characters and about 15 MB for each thread.\n"
    "Measured on 250 Mbp of random sequence (250 million distinct words) on 1 and 15\n"
    "threads: k = 12, 280 and 500 MB; k = 21, 1.4 and 1.6 GB; k = 31, 2.2 and 2.3 GB. A 3 Gbp\n"
    "genome at k = 31 needs 20 to 38 GB in memory, or any --memory of 1 GiB or more with the\n"
    "rest on temporary disk. --memory below what k and the threads need is refused.\n"
    "--expected M adds each word's expected count under a stationary Markov chain of order M\n"
    "(0 to k-2, or max = k-2) fitted to the same records, and ratio = count / expected; under\n"
    "order k-2 also z = (count - expected) / sd, with the asymptotic variance of the maximal\n"
    "model (empty or null where it is 0). Order 0: counted words x the product of the base\n"
    "frequencies; order M: N(w1..wM+1) x prod N(wi..wi+M) / N'(wi..wi+M-1), N' counting the\n"
    "M-words that a base follows. With --canonical counts and model are over both strands (a\n"
    "palindrome's expected count is half its both-strand one). Up to k = 12 words never seen\n"
    "are listed too (count 0) unless --min-count is given; words expected 0 times are not.\n"
    "Only with step 1. --sort ratio|z ranks the rows by ratio or z (z: order k-2 only); text\n"
    "ranked by z shows the highest and, apart, the lowest z. Totals add order.\n"
    "Exit codes: 0 done; 1 a FILE cannot be read or holds no sequence; 2 bad usage.\n"
    "Examples:\n"
    "  quorvel-cli kmers genome.fa.gz -k 21 --canonical --histogram --format tsv\n"
    "      The count-of-counts of the 21-base words of both strands, as lines c<TAB>n.\n"
    "  quorvel-cli kmers reads.fa -k 12 --top 20 --picture top.png\n"
    "      The 20 most counted words of 12 bases, also drawn as bars into top.png.\n";

// The value of option `name` within [1, high], `fallback` when absent; nothing with `error`
// set when it is out of range.
std::optional<int> IntOption(const cli::ParsedArgs& parsed, const std::string& name,
                             const std::string& shown, int fallback, int high,
                             const std::string& range, std::string& error) {
    const std::optional<std::string> text = parsed.Last(name);
    if (!text) return fallback;
    const std::optional<int64_t> value = cli::ParseInteger(*text, 1, high);
    if (!value) {
        error = shown + " must be " + range + ", not " + cli::Quoted(*text);
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

int DrawPicture(const std::string& path, const std::string& file,
                const analysis::KmerSpectrum& spectrum, const cli::KmerOutput& output,
                std::ostream& err) {
    const std::string title = KmerPictureTitle(file, spectrum, output.histogram);
    if (output.histogram) {
        const std::vector<analysis::HistogramBin> bins =
            analysis::Histogram(spectrum.counts, output.threads);
        return cli::WriteRenderedPicture(
            path, [&](CDC& dc) { DrawKmerHistogram(dc, title, bins); }, KmerHistogramExtent(), err);
    }
    analysis::RowChoice choice = output.rows;
    if (!choice.top || *choice.top > static_cast<std::uint64_t>(kMaxBars)) choice.top = kMaxBars;
    const std::vector<analysis::KmerRow> rows = analysis::RankedRows(spectrum.counts, choice);
    return cli::WriteRenderedPicture(
        path, [&](CDC& dc) { DrawKmerBars(dc, title, spectrum.k, rows); },
        KmerBarsExtent(rows.size()), err);
}

// The Markov order that --expected asks for, nothing without it; checks --sort and sets the
// rows' rank and (unless --min-count is given) that unseen words are listed. Sets `error` on
// bad usage.
std::optional<int> ExpectedOrder(const cli::ParsedArgs& parsed, const analysis::KmerSettings& settings,
                                 cli::KmerOutput& output, std::string& error) {
    const std::optional<std::string> sort = parsed.Last("sort");
    if (sort) {
        if (*sort == "ratio") {
            output.rank = analysis::WordRank::kRatio;
        } else if (*sort == "z") {
            output.rank = analysis::WordRank::kZ;
        } else if (*sort != "count") {
            error = "--sort takes count, ratio or z, not " + cli::Quoted(*sort);
            return std::nullopt;
        }
    }
    const std::optional<std::string> text = parsed.Last("expected");
    if (!text) {
        if (output.rank != analysis::WordRank::kCount)
            error = "--sort ratio and --sort z need --expected";
        return std::nullopt;
    }
    if (settings.k < 2) {
        error = "--expected needs -k of at least 2";
        return std::nullopt;
    }
    if (settings.step != 1) {
        error = "--expected counts overlapping words only: it takes no --step but 1";
        return std::nullopt;
    }
    if (output.histogram) {
        error = "--histogram counts words; it takes no --expected";
        return std::nullopt;
    }
    const int maximal = settings.k - 2;
    const std::optional<int64_t> value = *text == "max" ? maximal : cli::ParseInteger(*text, 0, maximal);
    if (!value) {
        error = "--expected M must be 0 to " + std::to_string(maximal) + " (k-2) or max, not " +
                cli::Quoted(*text);
        return std::nullopt;
    }
    if (output.rank == analysis::WordRank::kZ && *value != maximal) {
        error = "--sort z needs the maximal order, --expected max (" + std::to_string(maximal) + ")";
        return std::nullopt;
    }
    if (!parsed.Last("min-count")) output.rows.min_count = 0;
    return static_cast<int>(*value);
}

}  // namespace

int RunKmers(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<cli::ParsedArgs> parsed = cli::ParseArgs(
        cli::LongK(args),
        {"k", "step", "top", "min-count", "max-count", "format", "threads", "picture", "expected",
         "sort", "min-quality", "memory", "tmp-dir", "record"},
        error, {"canonical", "per-record", "all", "histogram", "rna"});
    if (!parsed) return cli::UsageError(err, "kmers", error);
    if (parsed->help) {
        out << kKmersUsage;
        return cli::kExitOk;
    }
    if (parsed->positional.empty()) return cli::UsageError(err, "kmers", "expects a FILE");
    analysis::KmerSettings settings;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::optional<int> k =
        IntOption(*parsed, "k", "-k K", 6, analysis::kMaxKmerLength, "1 to 31", error);
    if (!k) return cli::UsageError(err, "kmers", error);
    const std::optional<int> step =
        IntOption(*parsed, "step", "--step S", 1, INT32_MAX, "at least 1", error);
    if (!step) return cli::UsageError(err, "kmers", error);
    const std::optional<int> threads =
        IntOption(*parsed, "threads", "--threads T", cores, 4096, "1 to 4096", error);
    if (!threads) return cli::UsageError(err, "kmers", error);
    const std::optional<int> min_quality =
        IntOption(*parsed, "min-quality", "--min-quality Q", 0, 93, "1 to 93", error);
    if (!min_quality) return cli::UsageError(err, "kmers", error);
    settings.k = *k;
    settings.step = *step;
    settings.threads = *threads;
    settings.canonical = parsed->Last("canonical").has_value();
    settings.per_record = parsed->Last("per-record").has_value();
    const std::optional<std::string> scratch = cli::CountMemoryOptions(*parsed, settings, error);
    if (!scratch) return cli::UsageError(err, "kmers", error);
    const std::string& scratch_folder = *scratch;
    std::optional<cli::KmerOutput> output = cli::KmerOutputOptions(*parsed, error);
    if (!output) return cli::UsageError(err, "kmers", error);
    output->per_record = settings.per_record;
    output->labelled = settings.per_record || parsed->positional.size() > 1;
    output->threads = settings.threads;
    output->memory = settings.memory;
    output->temporary_folder = scratch_folder;
    const std::optional<std::string> record = parsed->Last("record");
    if (record && record->empty())
        return cli::UsageError(err, "kmers", "--record takes a record's name or number");
    const std::optional<std::string> picture =
        cli::PictureOption(*parsed, parsed->positional, error);
    if (!error.empty()) return cli::UsageError(err, "kmers", error);
    const std::optional<int> order = ExpectedOrder(*parsed, settings, *output, error);
    if (!error.empty()) return cli::UsageError(err, "kmers", error);
    if (output->counts && (output->labelled || picture || order))
        return cli::UsageError(err, "kmers",
                               "--format counts holds one count: give one FILE, without "
                               "--per-record, --picture or --expected");
    if (output->counts && cli::IsTerminal(out))
        return cli::UsageError(err, "kmers", "--format counts is binary: give -o FILE or a pipe");

    // Every FILE is opened before any is counted, so that a name mistyped at the end costs
    // no counting and leaves no partial output.
    std::vector<std::unique_ptr<input::Source>> sources;
    for (const std::string& path : parsed->positional) {
        input::Opened opened = input::OpenInput(path);
        if (!opened) return cli::FileError(err, path, cli::Escaped(opened.error));
        sources.push_back(std::move(opened.source));
    }

    cli::KmerWriter writer(out, *output);
    bool pictured = !picture;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string& path = parsed->positional[i];
        int picture_code = cli::kExitOk;
        std::string counts_error;  // Why the counts file could not be written.
        const auto done = [&](analysis::KmerSpectrum&& spectrum,
                              const analysis::Expectation* expectation) {
            if (!pictured) {
                picture_code = DrawPicture(*picture, path, spectrum, *output, err);
                pictured = true;
            }
            if (!output->counts) {
                writer.Write(path, spectrum, expectation);
            } else if (!analysis::WriteKmerCounts(spectrum, out, scratch_folder, counts_error)) {
                picture_code = cli::kExitUnreadable;
            }
        };
        analysis::KmerCounter counter(settings, [&](analysis::KmerSpectrum&& spectrum) {
            done(std::move(spectrum), nullptr);
        });
        std::optional<analysis::EdgeCounter> expecting;
        if (order)
            expecting.emplace(settings, analysis::ExpectationLengths(settings.k, *order),
                              [&](analysis::KmerSpectrum&& spectrum, analysis::EdgeCounts&& edges) {
                                  const analysis::Expectation expectation = analysis::ExpectWords(
                                      spectrum, edges, *order, settings.threads);
                                  done(std::move(spectrum), &expectation);
                              });
        records::SequenceSink& counting =
            expecting ? static_cast<records::SequenceSink&>(*expecting) : counter;
        records::RnaAsDnaSink rna(counting);
        records::SequenceSink& sink = parsed->Last("rna") ? rna : counting;
        records::ReadOptions read_options{settings.threads};
        read_options.min_quality = *min_quality;
        const int read = cli::ReadIntoCounter(
            *sources[i], path, sink, read_options,
            [&] { return expecting ? expecting->Records() : counter.Records(); }, err,
            parsed->Last("quiet").has_value(), {record, "kmers"});
        if (read != cli::kExitOk) return read;
        const int finished = cli::FinishCount(
            [&] {
                if (expecting) {
                    expecting->Finish();
                } else {
                    counter.Finish();
                }
            },
            path, err);
        if (finished != cli::kExitOk) return finished;
        if (!counts_error.empty()) {
            err << "quorvel-cli: " << cli::Escaped(counts_error) << "\n";
            return cli::kExitUnreadable;
        }
        if (picture_code != cli::kExitOk) return picture_code;
    }
    return cli::kExitOk;
}
