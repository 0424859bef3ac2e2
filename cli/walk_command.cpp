// quorvel-cli walk: the walk profile of each record of sequence files, then any number of zooms.
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>

#include "cli/commands.h"
#include "cli/file_arguments.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "cli/record_run.h"
#include "sequence/dnadoc.h"
#include "sequence/record_runs.h"
#include "sequence_view/walk_graph_renderer.h"

namespace {

constexpr const char* kWalkUsage =
    "Usage: quorvel-cli walk FILE... [--up BASES] [--zoom FIRST:LAST]... [--record NAME|N]\n"
    "                        [--format text|tsv|json] [--picture PICTURE] [--quiet]\n"
    "                        [--threads T] [--tmp-dir DIR] [--rna]\n"
    "Walks the sequence of each record of each FILE: each base in --up BASES (any of a, c, g,\n"
    "t; default ct; empty for none) steps the level up, every other base down. The whole\n"
    "sequence is walked first, then each --zoom range in order, as the zoom dialog would.\n"
    "FILE is GenBank, FASTA, FASTQ (each read a record), EMBL or bare sequence, told by its\n"
    "content, and may be compressed (gzip, zstd, bzip2, xz); - is standard input. --record\n"
    "picks one record by its name or number. --picture also draws the last walk's graph (of\n"
    "the first record, or the one picked) as the window shows it into PICTURE (.png, .svg,\n"
    ".pdf). --quiet leaves out the warnings about characters other than a, c, g, t.\n"
    "--threads T walks on T threads (default: every core); the results are the same for any\n"
    "T. --rna reads U (either case) as T, a base that steps as T does.\n"
    "A walk goes back in its input, so a compressed FILE or standard input that is a pipe is\n"
    "first copied, decompressed, into an unnamed temporary file in $TMPDIR (or /tmp), once its\n"
    "first bytes show a sequence file; --tmp-dir DIR puts it in DIR instead. The copy stops\n"
    "with a message before it would fill the folder.\n"
    "Exit codes: 0 done; 1 a FILE cannot be read or is not a sequence file; 2 bad usage or no\n"
    "such record.\n"
    "Examples:\n"
    "  quorvel-cli walk genome.fa --up gc --format tsv\n"
    "      The walk that g and c step up, of each record of genome.fa, as TSV.\n"
    "  quorvel-cli walk genome.gb --zoom 1000:5000 --zoom 2000:2500 --picture zoom.png\n"
    "      The whole walk, then the two ranges in turn; the last one drawn into zoom.png.\n";

using Walk = RecordWalk;

// "a:-" style direction of every base, as the graph's status pane shows it.
std::string Directions(const CDnaDoc& doc) {
    char text[64];
    std::snprintf(text, sizeof text, "A:%c   G:%c   C:%c   T:%c", doc.m_A_dn == 1 ? '-' : '+',
                  doc.m_G_dn == 1 ? '-' : '+', doc.m_C_dn == 1 ? '-' : '+',
                  doc.m_T_dn == 1 ? '-' : '+');
    return text;
}

int64_t PositionOf(const Walk& walk, int64_t point) {
    return int64_t{walk.first} + point * walk.scale;
}

void WriteText(const std::vector<Walk>& walks, const std::string& directions, std::ostream& out) {
    for (size_t w = 0; w < walks.size(); ++w) {
        const Walk& walk = walks[w];
        out << "walk " << w + 1 << ": " << walk.first << " to " << walk.last
            << "   Scale:" << walk.scale << "   " << directions << "\n";
        out << "levels: top " << int64_t{walk.base} + walk.max_step << "   middle " << walk.base
            << "   bottom " << int64_t{walk.base} - walk.max_step << "\n";
        // The graph's position labels: the start, nine inner ticks, the end.
        const int64_t tick = walk.blocks / 10;
        out << "positions:";
        for (int k = 0; k < 10; ++k) out << ' ' << PositionOf(walk, tick * k);
        out << ' ' << walk.last << "\n";
        out << "point  position  level\n";
        char line[96];
        for (size_t i = 0; i < walk.points.size(); ++i) {
            std::snprintf(line, sizeof line, "%5zu  %8lld  %5lld\n", i,
                          static_cast<long long>(PositionOf(walk, static_cast<int64_t>(i))),
                          static_cast<long long>(int64_t{walk.base} + walk.points[i]));
            out << line;
        }
    }
}

// The rows of one record, each naming its file and record (`names`, tab-ended); the header
// is written once a run, before the first record's rows.
void WriteTsv(const std::vector<Walk>& walks, const std::string& names, bool& header_written,
              std::ostream& out) {
    if (!header_written) out << "file\trecord\twalk\tpoint\tposition\tlevel\n";
    header_written = true;
    for (size_t w = 0; w < walks.size(); ++w) {
        const Walk& walk = walks[w];
        for (size_t i = 0; i < walk.points.size(); ++i) {
            out << names << w + 1 << '\t' << i << '\t' << PositionOf(walk, static_cast<int64_t>(i))
                << '\t' << int64_t{walk.base} + walk.points[i] << '\n';
        }
    }
}

void WriteJson(const std::vector<Walk>& walks, const cli::RecordLabel& label, const std::string& up,
               std::ostream& out) {
    out << "{\"file\": " << cli::JsonString(label.file)
        << ", \"record\": " << cli::JsonString(label.info.name)
        << ", \"index\": " << label.info.index << ", \"up\": " << cli::JsonString(up)
        << ", \"walks\": [";
    for (size_t w = 0; w < walks.size(); ++w) {
        const Walk& walk = walks[w];
        out << (w ? ", " : "") << "{\"first\": " << walk.first << ", \"last\": " << walk.last
            << ", \"scale\": " << walk.scale << ", \"blocks\": " << walk.blocks
            << ", \"base\": " << walk.base << ", \"max_step\": " << walk.max_step
            << ", \"points\": [";
        for (size_t i = 0; i < walk.points.size(); ++i) out << (i ? ", " : "") << walk.points[i];
        out << "], \"whole_first\": " << walk.whole_first << ", \"whole_last\": " << walk.whole_last
            << "}";
    }
    out << "]}\n";
}

// The walk and zooms of one record, computed by the document as the window does.
class WalkCommand final : public cli::RecordCommand {
  public:
    WalkCommand(const bool (&up)[4], std::vector<std::pair<int64_t, int64_t>> zooms, int threads)
        : up_{up[0], up[1], up[2], up[3]}, zooms_(std::move(zooms)), threads_(threads) {}

    std::string Compute(const input::Opener& opener, const records::RecordFiles&) override {
        // Choose the record, set the directions, walk the whole sequence, then zoom in order
        // on the same document.
        doc_ = std::make_unique<CDnaDoc>();
        const CDnaDoc& doc = *doc_;
        walks_ = RunRecordWalks(*doc_, opener, up_, zooms_, threads_);
        if (doc.m_OpenFailed) return {};  // The failed read is reported by the caller.
        if (doc.m_InputChanged) return std::string(cli::kChangedWhileRead);
        if (!doc.m_NoSequence.empty()) return cli::Escaped(doc.m_NoSequence);
        return {};
    }

    void Write(const cli::RecordLabel& label, cli::Format format, std::ostream& out) override {
        std::string up_letters;
        for (int base = 0; base < 4; ++base)
            if (up_[base]) up_letters += "acgt"[base];
        switch (format) {
            case cli::Format::kText:
                WriteText(walks_, Directions(*doc_), out);
                break;
            case cli::Format::kTsv:
                WriteTsv(walks_,
                         cli::TsvField(label.file) + '\t' + cli::TsvField(label.info.name) + '\t',
                         tsv_header_written_, out);
                break;
            case cli::Format::kJson:
                WriteJson(walks_, label, up_letters, out);
                break;
        }
    }

    int DrawPicture(const std::string& path, std::ostream& err) override {
        return cli::WritePicture(path, *doc_, DrawWalkGraph, WalkGraphExtent(), err);
    }

  private:
    const bool up_[4];
    const std::vector<std::pair<int64_t, int64_t>> zooms_;
    const int threads_;
    std::unique_ptr<CDnaDoc> doc_;
    std::vector<Walk> walks_;
    bool tsv_header_written_ = false;  // One header a run, before the first rows.
};

}  // namespace

int RunWalk(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const cli::FileCommand kCommand{
        "walk", kWalkUsage, {"up", "zoom", "threads", "tmp-dir"}, {}, true};
    int exit_code = 0;
    const auto parsed = cli::ParseFileArguments(kCommand, args, out, err, exit_code);
    if (!parsed) return exit_code;

    bool up[4] = {false, true, false, true};  // a, c, g, t: the document's defaults.
    if (const auto text = parsed->parsed.Last("up")) {
        std::fill(std::begin(up), std::end(up), false);
        for (const char c : *text) {
            const size_t base = std::string_view("acgt").find(c);
            if (base == std::string_view::npos)
                return cli::UsageError(
                    err, "walk", cli::Quoted(*text) + " names a base that is not a, c, g or t");
            up[base] = true;
        }
    }
    std::vector<std::pair<int64_t, int64_t>> zooms;
    for (const std::string& text : parsed->parsed.All("zoom")) {
        const size_t colon = text.find(':');
        const auto first =
            colon == std::string::npos
                ? std::nullopt
                : cli::ParseInteger(text.substr(0, colon), 1, std::numeric_limits<int64_t>::max());
        const auto last = first ? cli::ParseInteger(text.substr(colon + 1), 1,
                                                    std::numeric_limits<int64_t>::max())
                                : std::nullopt;
        if (!last)
            return cli::UsageError(
                err, "walk",
                "--zoom takes FIRST:LAST, two integers of at least 1, not " + cli::Quoted(text));
        zooms.emplace_back(*first, *last);
    }
    std::string error;
    const std::optional<int> threads = cli::ThreadsOption(parsed->parsed, error);
    if (!threads) return cli::UsageError(err, "walk", error);
    // The walk goes back in its input: each record is noted down, then read at will.
    WalkCommand command(up, std::move(zooms), *threads);
    return cli::RunRecords(*parsed, true, command, out, err);
}
