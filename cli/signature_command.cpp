// quorvel-cli signature: the genomic signature (dinucleotide relative abundances over both
// strands) of each file or record, and along it in windows with each window's distance to
// the whole.
#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

#include "analysis/kmers/kmer_code.h"
#include "analysis/wordstat/signature_counter.h"
#include "analysis_view/signature_renderer.h"
#include "cli/commands.h"
#include "cli/file_arguments.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "cli/record_run.h"
#include "cli/walk_records.h"

namespace {

using analysis::SignatureResult;
using analysis::SignatureWindow;

constexpr const char* kSignatureUsage =
    "Usage: quorvel-cli signature FILE... [--per-record] [--window W [--step S]]\n"
    "                             [--format text|tsv|json] [--picture PICTURE] [--threads T]\n"
    "                             [--rna]\n"
    "The genomic signature of each FILE (\"-\" for standard input; GenBank, FASTA, EMBL or\n"
    "bare sequence, compressed or not), its records pooled, or of each record with\n"
    "--per-record: the 16 dinucleotide relative abundances rho*XY = f*XY / (f*X f*Y), with f*\n"
    "the frequencies over the sequence and its reverse complement (so rho*XY equals rho* of\n"
    "its reverse complement: 10 distinct values), counted within runs of a, c, g, t; its GC\n"
    "content (g + c) / (a + c + g + t), its length in characters and its bases.\n"
    "--window W --step S (default S = W): the signature of every window of W characters\n"
    "starting at 1, 1+S, ... and wholly within its record, and its distance to the whole\n"
    "(the file's, or the record's with --per-record), delta* = (1/16) sum |rho*XY(window) -\n"
    "rho*XY(whole)|, written x1000 as Karlin reports it (delta_x1000); windows above the\n"
    "mean + 2 sd of the deltas are marked atypical: candidate islands of foreign DNA. A\n"
    "record shorter than W has no window: it is named, and the exit code is 1.\n"
    "--format: text; tsv (one row a result, or with windows one row a window after a\n"
    "'# file=...' line of the whole); json (one object a result on a line). --picture draws\n"
    "the first result's delta* along the genome, with the GC content below and the atypical\n"
    "windows marked, into PICTURE (.png, .svg, .pdf); it needs --window.\n"
    "--threads T counts on T threads (default: every core); the results are the same for any T.\n"
    "--rna reads U (either case) as T.\n"
    "Memory: 84 bytes for every gcd(W, S) characters (64 KiB when larger), plus 8 MiB.\n"
    "Exit codes: 0 done; 1 a FILE cannot be read or a record is shorter than W; 2 bad usage.\n"
    "Examples:\n"
    "  quorvel-cli signature genome.fa --window 5000 --picture islands.png\n"
    "      The signature of 5 kb windows and their distance to the genome's, drawn.\n"
    "  quorvel-cli signature plasmids.fa --per-record --format tsv\n"
    "      The 16 relative abundances and the GC content of each record, as TSV.\n";

const cli::FileCommand kSignature{"signature",    kSignatureUsage, {"window", "step", "threads"},
                                  {"per-record"}, false,           true};

const char* Bool(bool value) { return value ? "true" : "false"; }

std::string Pair(std::size_t code) { return analysis::KmerText(code, 2); }

std::string Scaled(const std::optional<double>& delta) {
    return delta ? cli::ShortestNumber(*delta * 1000) : "";
}

struct FileResults {
    std::string path;
    std::vector<SignatureResult> results;
};

std::string Label(const FileResults& file, const SignatureResult& r, bool per_record) {
    return per_record ? file.path + ", record " + std::to_string(r.record.index) + " " + r.record.name
                      : file.path;
}

void WriteText(const FileResults& file, const analysis::SignatureSettings& settings,
               std::ostream& out) {
    char line[192];
    for (const SignatureResult& r : file.results) {
        out << Label(file, r, settings.per_record) << "\n";
        std::snprintf(line, sizeof line, "  length %llu, bases %llu, gc %.4f\n",
                      static_cast<unsigned long long>(r.whole.length),
                      static_cast<unsigned long long>(r.whole.bases), r.whole.gc);
        out << line << "  rho*         a         c         g         t\n";
        for (std::size_t x = 0; x < 4; ++x) {
            std::snprintf(line, sizeof line, "  %c    %9.4f %9.4f %9.4f %9.4f\n", "acgt"[x],
                          r.whole.rho[4 * x], r.whole.rho[4 * x + 1], r.whole.rho[4 * x + 2],
                          r.whole.rho[4 * x + 3]);
            out << line;
        }
        if (settings.window == 0) continue;
        std::snprintf(line, sizeof line,
                      "  windows of %llu every %llu: delta* x1000 mean %.4f, sd %.4f\n",
                      static_cast<unsigned long long>(settings.window),
                      static_cast<unsigned long long>(settings.step), r.delta_mean * 1000,
                      r.delta_sd * 1000);
        out << line << "  record         start          end       gc  delta_x1000\n";
        for (const SignatureWindow& w : r.windows) {
            char delta[32] = "-";
            if (w.delta) std::snprintf(delta, sizeof delta, "%.4f", *w.delta * 1000);
            std::snprintf(line, sizeof line, "  %-8s %12llu %12llu   %.4f  %11s%s\n",
                          w.record.name.c_str(), static_cast<unsigned long long>(w.start),
                          static_cast<unsigned long long>(w.start + settings.window - 1),
                          w.signature.gc, delta, w.atypical ? "  atypical" : "");
            out << line;
        }
    }
}

void AppendRho(std::string& text, const analysis::Signature& signature, bool tsv) {
    for (std::size_t code = 0; code < 16; ++code) {
        text += tsv ? "\t" : code == 0 ? "{" : ", ";
        if (!tsv) text += "\"" + Pair(code) + "\": ";
        text += cli::ShortestNumber(signature.rho[code]);
    }
    if (!tsv) text += "}";
}

void WriteTsv(const FileResults& file, const analysis::SignatureSettings& settings,
              std::ostream& out) {
    for (const SignatureResult& r : file.results) {
        std::string text;
        if (settings.window == 0) {
            text = cli::TsvField(file.path);
            if (settings.per_record)
                text += "\t" + cli::TsvField(r.record.name) + "\t" + std::to_string(r.record.index);
            text += "\t" + std::to_string(r.whole.length) + "\t" + std::to_string(r.whole.bases) +
                    "\t" + cli::ShortestNumber(r.whole.gc);
            AppendRho(text, r.whole, true);
            out << text << "\n";
            continue;
        }
        text = "# file=" + cli::TsvField(file.path);
        if (settings.per_record)
            text += "\trecord=" + cli::TsvField(r.record.name) + "\tindex=" + std::to_string(r.record.index);
        text += "\tlength=" + std::to_string(r.whole.length) + "\tbases=" + std::to_string(r.whole.bases) +
                "\tgc=" + cli::ShortestNumber(r.whole.gc) +
                "\tdelta_mean_x1000=" + cli::ShortestNumber(r.delta_mean * 1000) +
                "\tdelta_sd_x1000=" + cli::ShortestNumber(r.delta_sd * 1000);
        for (std::size_t code = 0; code < 16; ++code)
            text += "\trho_" + Pair(code) + "=" + cli::ShortestNumber(r.whole.rho[code]);
        out << text << "\n";
        for (const SignatureWindow& w : r.windows) {
            text = cli::TsvField(file.path) + "\t" + cli::TsvField(w.record.name) + "\t" +
                   std::to_string(w.record.index) + "\t" + std::to_string(w.start) + "\t" +
                   std::to_string(w.start + settings.window - 1) + "\t" +
                   std::to_string(w.signature.bases) + "\t" + cli::ShortestNumber(w.signature.gc) +
                   "\t" + Scaled(w.delta) + "\t" + Bool(w.atypical);
            AppendRho(text, w.signature, true);
            out << text << "\n";
        }
    }
}

void WriteJson(const FileResults& file, const analysis::SignatureSettings& settings,
               std::ostream& out) {
    for (const SignatureResult& r : file.results) {
        std::string text = "{\"file\": " + cli::JsonString(file.path);
        if (settings.per_record)
            text += ", \"record\": " + cli::JsonString(r.record.name) +
                    ", \"index\": " + std::to_string(r.record.index);
        text += ", \"length\": " + std::to_string(r.whole.length) +
                ", \"bases\": " + std::to_string(r.whole.bases) +
                ", \"gc\": " + cli::ShortestNumber(r.whole.gc) + ", \"rho\": ";
        AppendRho(text, r.whole, false);
        if (settings.window > 0) {
            text += ", \"window\": " + std::to_string(settings.window) +
                    ", \"step\": " + std::to_string(settings.step) +
                    ", \"delta_mean_x1000\": " + cli::ShortestNumber(r.delta_mean * 1000) +
                    ", \"delta_sd_x1000\": " + cli::ShortestNumber(r.delta_sd * 1000) +
                    ", \"windows\": [";
            for (std::size_t i = 0; i < r.windows.size(); ++i) {
                const SignatureWindow& w = r.windows[i];
                text += std::string(i ? ", " : "") + "{\"record\": " + cli::JsonString(w.record.name) +
                        ", \"index\": " + std::to_string(w.record.index) +
                        ", \"start\": " + std::to_string(w.start) +
                        ", \"end\": " + std::to_string(w.start + settings.window - 1) +
                        ", \"bases\": " + std::to_string(w.signature.bases) +
                        ", \"gc\": " + cli::ShortestNumber(w.signature.gc) +
                        ", \"delta_x1000\": " +
                        (w.delta ? cli::ShortestNumber(*w.delta * 1000) : std::string("null")) +
                        ", \"atypical\": " + Bool(w.atypical) + ", \"rho\": ";
                AppendRho(text, w.signature, false);
                text += "}";
            }
            text += "]";
        }
        out << text << "}\n";
    }
}

}  // namespace

int RunSignature(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int code = cli::kExitOk;
    const std::optional<cli::FileArguments> parsed =
        cli::ParseFileArguments(kSignature, args, out, err, code);
    if (!parsed) return code;
    analysis::SignatureSettings settings;
    settings.per_record = parsed->parsed.Last("per-record").has_value();
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max() / 4;
    for (const auto& [name, value] : {std::pair{"window", &settings.window}, {"step", &settings.step}}) {
        if (const auto text = parsed->parsed.Last(name)) {
            const std::optional<std::int64_t> number = cli::ParseInteger(*text, 1, kLargest);
            if (!number)
                return cli::UsageError(err, "signature",
                                       std::string("--") + name +
                                           " takes a whole number of characters of at least 1, not " +
                                           cli::Quoted(*text));
            *value = static_cast<std::uint64_t>(*number);
        }
    }
    if (settings.step > 0 && settings.window == 0)
        return cli::UsageError(err, "signature", "--step goes with --window");
    if (settings.step == 0) settings.step = settings.window;
    if (parsed->picture && settings.window == 0)
        return cli::UsageError(err, "signature", "--picture draws windows: it needs --window");
    std::string error;
    const std::optional<int> threads = cli::ThreadsOption(parsed->parsed, error);
    if (!threads) return cli::UsageError(err, "signature", error);
    settings.threads =
        *threads > 0 ? *threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    // Results are held until every file is read and the picture written: a run that fails
    // on its only input prints nothing on standard output.
    std::vector<FileResults> files;
    for (const std::string& path : parsed->files) {
        FileResults file{path, {}};
        analysis::SignatureCounter counter(
            settings, [&](SignatureResult&& result) { file.results.push_back(std::move(result)); });
        bool whole = false;
        code = std::max(code, cli::ReadWalkRecords(*parsed, path, counter, err, whole, settings.threads));
        if (!whole) continue;
        if (counter.Records() > 0) counter.Finish();
        for (const SignatureResult& result : file.results) {
            for (const records::RecordInfo& info : result.too_short) {
                cli::FileError(err, path,
                               "record " + std::to_string(info.index) + " " + info.name +
                                   " is shorter than the window of " + std::to_string(settings.window));
                code = std::max(code, cli::kExitUnreadable);
            }
        }
        files.push_back(std::move(file));
    }
    if (parsed->picture) {
        const FileResults* first = nullptr;
        for (const FileResults& file : files)
            if (!file.results.empty() && !first) first = &file;
        if (!first) {
            err << "quorvel-cli signature: no result to draw in " << cli::Quoted(*parsed->picture) << "\n";
            return std::max(code, cli::kExitUnreadable);
        }
        const SignatureResult& result = first->results[0];
        const std::string title = Label(*first, result, settings.per_record) + ": delta* x1000 in windows of " +
                                  std::to_string(settings.window);
        const int written = cli::WriteRenderedPicture(
            *parsed->picture, [&](CDC& dc) { DrawSignatureWindows(dc, title, result); },
            SignaturePictureSize(), err);
        if (written != cli::kExitOk) return written;
    }
    bool headed = false;
    for (const FileResults& file : files) {
        switch (parsed->format) {
            case cli::Format::kText:
                WriteText(file, settings, out);
                break;
            case cli::Format::kTsv:
                if (!headed) {
                    std::string header = settings.window == 0
                                             ? std::string("file") + (settings.per_record ? "\trecord\tindex" : "") +
                                                   "\tlength\tbases\tgc"
                                             : "file\trecord\tindex\tstart\tend\tbases\tgc\tdelta_x1000\tatypical";
                    for (std::size_t c = 0; c < 16; ++c) header += "\trho_" + Pair(c);
                    out << header << "\n";
                    headed = true;
                }
                WriteTsv(file, settings, out);
                break;
            case cli::Format::kJson:
                WriteJson(file, settings, out);
                break;
        }
    }
    return code;
}
