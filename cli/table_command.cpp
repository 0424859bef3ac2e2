// quorvel-cli table: the ranked word table of each record of sequence files.
#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "cli/file_arguments.h"
#include "cli/indexed_chunks.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "cli/record_run.h"
#include "sequence/dnadoc.h"
#include "sequence/record_runs.h"
#include "sequence_view/word_table_renderer.h"

namespace {

constexpr const char* kTableUsage =
    "Usage: quorvel-cli table FILE... [--length L] [--record NAME|N] [--format text|tsv|json]\n"
    "                         [--picture PICTURE] [--quiet] [--threads T] [--rna]\n"
    "Ranks the DNA words of L bases (--length L: 3 to 6, default 3) that tile the sequence of\n"
    "each record of each FILE: min(200, 4^L) rows, most frequent first; equal counts in word\n"
    "code order.\n"
    "FILE is GenBank, FASTA, FASTQ (each read a record), EMBL or bare sequence, told by its\n"
    "content, and may be compressed (gzip, zstd, bzip2, xz); - is standard input. --record\n"
    "picks one record by its name or number. --picture also draws the table (of the first\n"
    "record, or the one picked) as the window shows it into PICTURE (.png, .svg, .pdf).\n"
    "--quiet leaves out the warnings about characters other than a, c, g, t. --threads T\n"
    "counts on T threads (default: every core); the results are the same for any T.\n"
    "--rna reads U (either case) as T, so that RNA gives the table of the DNA it stands for.\n"
    "Exit codes: 0 done; 1 a FILE cannot be read or is not a sequence file; 2 bad usage or no\n"
    "such record.\n"
    "Examples:\n"
    "  quorvel-cli table genome.gb --length 4 --format tsv\n"
    "      The 200 most frequent words of 4 bases of each record of genome.gb, as TSV.\n"
    "  cat contigs.fa | quorvel-cli table - --record chr2 --picture chr2.png\n"
    "      The table of the record chr2 read from standard input, also drawn into chr2.png.\n";

// The word table of one record, computed by the document as the window does.
class TableCommand final : public cli::RecordCommand {
  public:
    TableCommand(uint16_t length, int threads) : length_(length), threads_(threads) {}

    std::string Compute(const input::Opener& opener, const records::RecordFiles& files) override {
        doc_ = std::make_unique<CDnaDoc>();
        // The record index reads the chunks as the threads count them, or has seen every line
        // already: the threads need not tally them.
        if (records::SingleGenBankChunks* chunks = files.CountingChunks())
            doc_->known_chunks = std::make_shared<cli::IndexedChunks>(*chunks);
        for (const records::SequenceLineStart& start : files.SequenceChunkStarts())
            doc_->known_starts.push_back({start.offset, start.bases_before, start.expects_group});
        RunRecordTable(*doc_, opener, length_, threads_);
        if (doc_->m_InputChanged) return std::string(cli::kChangedWhileRead);
        return {};
    }

    bool CountsChunksAsIndexed() const override { return true; }

    void Write(const cli::RecordLabel& label, cli::Format format, std::ostream& out) override {
        const CDnaDoc& doc = *doc_;
        switch (format) {
            case cli::Format::kText: {
                out << "NO'   DNA STRING   APPEARENCE\n";
                char line[64];
                for (int i = 0; i < doc.limit_array; ++i) {
                    std::snprintf(line, sizeof line, "%3d   %-10s   %3d\n", i + 1,
                                  doc.sort_arr[i].dna.c_str(), doc.sort_arr[i].app);
                    out << line;
                }
                break;
            }
            case cli::Format::kTsv: {
                // One table for the whole run: the header once, each row naming its file and
                // record.
                if (!tsv_header_written_) out << "file\trecord\trank\tword\tcount\n";
                tsv_header_written_ = true;
                const std::string names =
                    cli::TsvField(label.file) + '\t' + cli::TsvField(label.info.name) + '\t';
                for (int i = 0; i < doc.limit_array; ++i)
                    out << names << i + 1 << '\t' << doc.sort_arr[i].dna << '\t'
                        << doc.sort_arr[i].app << '\n';
                break;
            }
            case cli::Format::kJson:
                out << "{\"file\": " << cli::JsonString(label.file)
                    << ", \"record\": " << cli::JsonString(label.info.name)
                    << ", \"index\": " << label.info.index << ", \"length\": " << doc.m_Length
                    << ", \"rows\": [";
                for (int i = 0; i < doc.limit_array; ++i) {
                    out << (i ? ", " : "") << "{\"rank\": " << i + 1 << ", \"word\": \""
                        << doc.sort_arr[i].dna << "\", \"count\": " << doc.sort_arr[i].app << "}";
                }
                out << "]}\n";
                break;
        }
    }

    int DrawPicture(const std::string& path, std::ostream& err) override {
        return cli::WritePicture(path, *doc_, DrawWordTable, WordTableExtent(), err);
    }

  private:
    const uint16_t length_;
    const int threads_;
    std::unique_ptr<CDnaDoc> doc_;
    bool tsv_header_written_ = false;
};

}  // namespace

int RunTable(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const cli::FileCommand kCommand{"table", kTableUsage, {"length", "threads"}, {}, true};
    int exit_code = 0;
    const auto parsed = cli::ParseFileArguments(kCommand, args, out, err, exit_code);
    if (!parsed) return exit_code;

    int64_t length = 3;
    if (const auto text = parsed->parsed.Last("length")) {
        const auto value = cli::ParseInteger(*text, 3, 6);
        if (!value)
            return cli::UsageError(err, "table",
                                   "L must be 3, 4, 5 or 6, not " + cli::Quoted(*text));
        length = *value;
    }
    std::string error;
    const std::optional<int> threads = cli::ThreadsOption(parsed->parsed, error);
    if (!threads) return cli::UsageError(err, "table", error);
    // The table reads each record once, in order, as the input comes.
    TableCommand command(static_cast<uint16_t>(length), *threads);
    return cli::RunRecords(*parsed, false, command, out, err);
}
