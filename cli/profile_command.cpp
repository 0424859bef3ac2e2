// quorvel-cli profile: the genome profile that a read set's k-mer spectrum tells.
#include <memory>
#include <optional>
#include <thread>

#include "analysis/kmers/kmer_code.h"
#include "analysis/kmers/kmer_summary.h"
#include "analysis/kmers/kmers.h"
#include "analysis/profile/genome_profile.h"
#include "analysis/profile/histogram_file.h"
#include "analysis_view/profile_renderer.h"
#include "cli/commands.h"
#include "cli/kmer_count_run.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "cli/profile_output.h"
#include "input/open_input.h"
#include "input/prefixed_source.h"
#include "records/read_records.h"
#include "records/rna_letters.h"

namespace {

constexpr const char* kProfileUsage =
    "Usage: quorvel-cli profile HISTOGRAM | FILE... [-k K] [--ploidy 1|2] [--fit-max C]\n"
    "                           [--format text|tsv|json] [--threads T] [--memory SIZE]\n"
    "                           [--tmp-dir DIR] [--picture PICTURE] [--rna]\n"
    "Tells a genome's size, heterozygosity and repeats, and the reads' error rate, from the\n"
    "k-mer spectrum of its sequencing reads, before any assembly. The input is a HISTOGRAM\n"
    "written by 'quorvel-cli kmers --histogram' (TSV lines c<TAB>n, as other k-mer counters\n"
    "also write them, or JSON), or sequence and read FILEs (FASTA, FASTQ, GenBank, EMBL, bare;\n"
    "compressed or not; \"-\" for standard input), whose canonical words of K bases (-k K,\n"
    "default 21) are counted and pooled into one spectrum, as kmers counts them, with its\n"
    "--threads, --memory and --tmp-dir (and --rna: U read as T).\n"
    "The spectrum (distinct words seen c times, for each count c up to --fit-max, default\n"
    "1000) is fitted by least squares with the mixture model of a diploid genome of\n"
    "Ranallo-Benavidez, Jaron & Schatz (2020): words of read errors falling steeply from\n"
    "c = 1, and peaks at lambda and 2 lambda (3 and 4 lambda for duplicated sequence) with\n"
    "negative-binomial shapes, whose weights follow from the heterozygosity and the share\n"
    "of the genome in two copies. --ploidy 1 fits a haploid genome: peaks at lambda and\n"
    "2 lambda only. K must be the word length the histogram was counted with (a JSON\n"
    "histogram says it).\n"
    "Reports, each with its standard error: the k-mer coverage lambda (of one haplotype\n"
    "copy); the haploid genome length (bp: the copies of the words that are not errors, up\n"
    "to --fit-max, over lambda times the ploidy, so repeats count in full), its unique part\n"
    "and the rest, repeated; the heterozygosity (% of bases), the duplicated share of the\n"
    "peaks (in TSV and JSON a fraction), the share of counted words that hold a read error\n"
    "and the per-base error rate 1 - (1 - share)^(1/K), the peaks' dispersion (variance /\n"
    "mean - 1); and how well the model fits: the share of the fitted distinct words it\n"
    "accounts for and the residual standard error. TSV: lines name<TAB>value, each estimate\n"
    "followed by name_se; JSON: one object with the same names.\n"
    "--picture draws the spectrum with the fitted model and its parts, on linear and on\n"
    "logarithmic axes, the figures in the legend, into PICTURE (.png, .svg, .pdf).\n"
    "A spectrum the model cannot fit (no peak above the error words, too low a coverage,\n"
    "too few counts, a fit that does not converge) is refused with the reason.\n"
    "Exit codes: 0 done; 1 an input cannot be read, or its spectrum cannot be fitted;\n"
    "2 bad usage.\n"
    "Examples:\n"
    "  quorvel-cli profile reads_1.fq.gz reads_2.fq.gz --picture profile.png\n"
    "      Counts the 21-base words of both read files, fits the spectrum and draws it.\n"
    "  quorvel-cli profile histogram.tsv -k 21 --ploidy 1 --fit-max 500 --format json\n"
    "      Fits a haploid genome to a histogram of counts up to 500, as JSON.\n";

// The pooled spectrum of the sequence files `sources`, counted with `settings`; nothing
// after a message on `err`, with `code` the exit code. U is read as T when `rna`; warnings
// are left out when `quiet`.
std::optional<std::vector<analysis::HistogramBin>> CountSpectrum(
    const std::vector<std::string>& paths, std::vector<std::unique_ptr<input::Source>>& sources,
    const analysis::KmerSettings& settings, bool rna, bool quiet, int& code, std::ostream& err) {
    std::vector<analysis::HistogramBin> bins;
    analysis::KmerCounter counter(settings, [&](analysis::KmerSpectrum&& spectrum) {
        bins = analysis::Histogram(spectrum.counts, settings.threads);
    });
    records::RnaAsDnaSink rna_counter(counter);
    records::SequenceSink& sink = rna ? static_cast<records::SequenceSink&>(rna_counter) : counter;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        code = cli::ReadIntoCounter(
            *sources[i], paths[i], sink, records::ReadOptions{settings.threads},
            [&] { return counter.Records(); }, err, quiet);
        if (code != cli::kExitOk) return std::nullopt;
    }
    code = cli::FinishCount([&] { counter.Finish(); }, paths.back(), err);
    if (code != cli::kExitOk) return std::nullopt;
    return bins;
}

}  // namespace

int RunProfile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<cli::ParsedArgs> parsed = cli::ParseArgs(
        cli::LongK(args),
        {"k", "ploidy", "fit-max", "format", "threads", "picture", "memory", "tmp-dir"}, error,
        {"rna"});
    if (!parsed) return cli::UsageError(err, "profile", error);
    if (parsed->help) {
        out << kProfileUsage;
        return cli::kExitOk;
    }
    const std::vector<std::string>& paths = parsed->positional;
    if (paths.empty()) return cli::UsageError(err, "profile", "expects a HISTOGRAM or FILEs");
    const auto integer = [&](const char* name, const char* shown, int64_t fallback, int64_t low,
                             int64_t high, const char* range) -> std::optional<int64_t> {
        const std::optional<std::string> text = parsed->Last(name);
        if (!text) return fallback;
        const std::optional<int64_t> value = cli::ParseInteger(*text, low, high);
        if (!value) error = std::string(shown) + " must be " + range + ", not " + cli::Quoted(*text);
        return value;
    };
    const std::optional<int64_t> k =
        integer("k", "-k K", 21, 1, analysis::kMaxKmerLength, "1 to 31");
    const std::optional<int64_t> ploidy = integer("ploidy", "--ploidy", 2, 1, 2, "1 or 2");
    const std::optional<int64_t> fit_max =
        integer("fit-max", "--fit-max C", 1000, 1, INT32_MAX, "a whole number of at least 1");
    const std::optional<cli::Format> format = cli::FormatOption(*parsed, error);
    const std::optional<int> threads_option = cli::ThreadsOption(*parsed, error);
    if (!k || !ploidy || !fit_max || !format || !threads_option)
        return cli::UsageError(err, "profile", error);
    const int threads = *threads_option > 0
                            ? *threads_option
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::optional<std::string> picture = cli::PictureOption(*parsed, paths, error);
    if (!error.empty()) return cli::UsageError(err, "profile", error);
    analysis::KmerSettings counting;
    counting.k = static_cast<int>(*k);
    counting.canonical = true;
    counting.threads = threads;
    if (!cli::CountMemoryOptions(*parsed, counting, error))
        return cli::UsageError(err, "profile", error);

    // Every FILE is opened before any is read. A lone FILE whose beginning reads as a
    // histogram is one; anything else is counted.
    std::vector<std::unique_ptr<input::Source>> sources;
    for (const std::string& path : paths) {
        input::Opened opened = input::OpenInput(path);
        if (!opened) return cli::FileError(err, path, cli::Escaped(opened.error));
        sources.push_back(std::move(opened.source));
    }
    std::string head;
    if (paths.size() == 1) {
        if (!analysis::ReadMore(*sources[0], head, analysis::kHistogramHeadBytes))
            return cli::FileError(err, paths[0], cli::Escaped(sources[0]->Error()));
    }
    analysis::ProfileSettings settings;
    settings.k = static_cast<int>(*k);
    settings.ploidy = static_cast<int>(*ploidy);
    settings.fit_max = static_cast<std::uint64_t>(*fit_max);
    std::vector<analysis::HistogramBin> bins;
    // What the result and its messages are named by: the input, or the first of the pooled.
    const std::string name =
        paths.size() == 1 ? paths[0]
                          : paths[0] + " and " + std::to_string(paths.size() - 1) + " more";
    if (paths.size() == 1 && analysis::LooksLikeHistogram(head)) {
        analysis::HistogramInput histogram;
        if (const auto problem = analysis::ReadHistogramFile(*sources[0], head, histogram))
            return cli::FileError(err, paths[0], cli::Escaped(*problem));
        if (histogram.k && parsed->Last("k") && *histogram.k != settings.k)
            return cli::UsageError(err, "profile",
                                   "-k " + std::to_string(settings.k) + " differs from the k = " +
                                       std::to_string(*histogram.k) + " of the histogram");
        if (histogram.k) settings.k = *histogram.k;
        bins = std::move(histogram.bins);
    } else {
        if (paths.size() == 1) {
            // The bytes looked at are handed back: a file is opened afresh, so that it is read
            // on every core; standard input is read on after them.
            if (paths[0] == "-") {
                sources[0] = input::Prefixed(std::move(head), std::move(sources[0]));
            } else {
                input::Opened opened = input::OpenInput(paths[0]);
                if (!opened) return cli::FileError(err, paths[0], cli::Escaped(opened.error));
                sources[0] = std::move(opened.source);
            }
        }
        int code = cli::kExitOk;
        std::optional<std::vector<analysis::HistogramBin>> counted =
            CountSpectrum(paths, sources, counting, parsed->Last("rna").has_value(),
                          parsed->Last("quiet").has_value(), code, err);
        if (!counted) return code;
        bins = std::move(*counted);
    }

    const analysis::ProfileOutcome outcome = analysis::FitGenomeProfile(bins, settings);
    if (!outcome.refusal.empty()) {
        return cli::FileError(err, name, "no genome profile: " + cli::Escaped(outcome.refusal));
    }
    if (picture) {
        const std::string title = name + ": genome profile, k = " + std::to_string(settings.k) +
                                  (settings.ploidy == 2 ? ", diploid" : ", haploid");
        const int code = cli::WriteRenderedPicture(
            *picture, [&](CDC& dc) { DrawGenomeProfile(dc, title, bins, outcome.profile); },
            GenomeProfileExtent(), err);
        if (code != cli::kExitOk) return code;
    }
    cli::WriteGenomeProfile(out, *format, name, outcome.profile);
    return cli::kExitOk;
}
