// quorvel-cli words: the most frequent words of a text file.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "cli/file_arguments.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "cli/record_run.h"
#include "cli/words_picture.h"
#include "input/kept_source.h"
#include "text/txtdoc.h"

namespace {

constexpr const char* kWordsUsage =
    "Usage: quorvel-cli words FILE... [--format text|tsv|json]\n"
    "                         [--picture PICTURE [--view table|graph]] [--threads T]\n"
    "Ranks the words of the text FILE. The text ends at the end of the file or at its first\n"
    "Ctrl-Z byte (26), whichever comes first; a carriage return before a line feed is\n"
    "dropped. Tokens are the runs of bytes between white space (blank, tab, line feed,\n"
    "vertical tab, form feed, carriage return). A token of more than 20 characters is\n"
    "rejected whole, before its marks are trimmed (a 20-letter word with a full stop is not\n"
    "counted). Otherwise any leading run of . , \" ' and at most one trailing one are removed\n"
    "and A-Z is folded to a-z; the token is counted when 1 to 20 letters a-z are left, and\n"
    "rejected whole when anything else is (a digit, a hyphen, an inner apostrophe, a second\n"
    "trailing mark, a NUL or any byte of 128 or more).\n"
    "At most 500 rows, most frequent first; equal counts keep the window's order.\n"
    "--picture also draws the window's table (the default) or, with --view graph, its\n"
    "rank-frequency graph into PICTURE (.png, .svg, .pdf).\n"
    "FILE may be compressed (gzip, zstd, bzip2, xz); - is standard input. Several FILEs are\n"
    "counted one after the other, each on its own.\n"
    "--threads T counts on T threads (default: every core); the results are the same for any T.\n"
    "Exit codes: 0 done; 1 a FILE cannot be read; 2 bad usage.\n"
    "Examples:\n"
    "  quorvel-cli words book.txt --format tsv\n"
    "      The 500 most frequent words of book.txt, as TSV.\n"
    "  zcat letters.txt.gz | quorvel-cli words - --picture ranks.png --view graph\n"
    "      The words read from standard input, their rank-frequency graph drawn into ranks.png.\n";

// The window's table heading and columns: number, word right-aligned in 20, count.
constexpr const char* kHeading =
    "NO'                                 WORD               APPEARENCE";

int RankedRows(const CTxtDoc& doc) {
    int rows = 0;
    while (rows < CTxtDoc::kRankedRows && doc.array_names[rows].app != 0) ++rows;
    return rows;
}

// Writes the ranked words of one FILE. In TSV all FILEs make one table: the header once a run
// (`tsv_header_written` says whether it is out), each row naming its file.
void WriteWords(const CTxtDoc& doc, const std::string& path, cli::Format format,
                bool& tsv_header_written, std::ostream& out) {
    const int rows = RankedRows(doc);
    switch (format) {
        case cli::Format::kText: {
            out << kHeading << '\n';
            char line[80];
            for (int i = 0; i < rows; ++i) {
                std::snprintf(line, sizeof line, "%3d%11s  %20s    %3d\n", i + 1, "",
                              doc.array_names[i].word.c_str(), doc.array_names[i].app);
                out << line;
            }
            break;
        }
        case cli::Format::kTsv: {
            if (!tsv_header_written) out << "file\trank\tword\tcount\n";
            tsv_header_written = true;
            const std::string file = cli::TsvField(path) + '\t';
            for (int i = 0; i < rows; ++i) {
                out << file << i + 1 << '\t' << doc.array_names[i].word << '\t'
                    << doc.array_names[i].app << '\n';
            }
            break;
        }
        case cli::Format::kJson:
            out << "{\"file\": " << cli::JsonString(path) << ", \"rows\": [";
            for (int i = 0; i < rows; ++i) {
                out << (i ? ", " : "") << "{\"rank\": " << i + 1 << ", \"word\": \""
                    << doc.array_names[i].word << "\", \"count\": " << doc.array_names[i].app
                    << "}";
            }
            out << "]}\n";
            break;
    }
}

// Counts the words of one FILE and writes them; the exit code.
int WordsOfFile(const std::string& path, const cli::FileArguments& args, cli::TxtPicture view,
                int threads, bool several, bool& tsv_header_written, std::ostream& out,
                std::ostream& err) {
    const std::shared_ptr<input::Source> source = cli::OpenFileArgument(path, false, err);
    if (!source) return cli::kExitUnreadable;
    // Drive the document as the window's open command does.
    CTxtDoc doc;
    doc.OnNewDocument();
    doc.threads = threads;
    doc.m_FileName = path;
    // The document closes what it is handed; the source itself stays open, so that the
    // reason of a failed read can still be named.
    doc.open_input = [&source](const std::string&) {
        return input::Opened{input::KeptSource(*source), {}};
    };
    doc.ReadFile();
    if (doc.m_OpenFailed)
        return cli::FileError(
            err, path, cli::Escaped(source->Error().empty() ? "read failed" : source->Error()));
    if (doc.m_InputChanged) return cli::ChangedWhileRead(err, path);
    if (doc.m_ready != 1) return cli::FileError(err, path, "not enough memory to count its words");
    if (args.picture) {
        if (const int code = cli::WriteTxtPicture(*args.picture, doc, view, err); code != 0)
            return code;
    }
    if (several && args.format == cli::Format::kText) out << cli::Escaped(path) << "\n";
    WriteWords(doc, path, args.format, tsv_header_written, out);
    return cli::kExitOk;
}

}  // namespace

int RunWords(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const cli::FileCommand kCommand{"words", kWordsUsage, {"view", "threads"}, {}, false};
    int exit_code = 0;
    const auto parsed = cli::ParseFileArguments(kCommand, args, out, err, exit_code);
    if (!parsed) return exit_code;
    cli::TxtPicture view = cli::TxtPicture::kTable;
    if (const auto text = parsed->parsed.Last("view")) {
        if (!parsed->picture) return cli::UsageError(err, "words", "--view goes with --picture");
        const auto value = cli::ParseTxtPicture(*text);
        if (!value) return cli::UsageError(err, "words", "unknown view " + cli::Quoted(*text));
        view = *value;
    }
    std::string error;
    const std::optional<int> threads = cli::ThreadsOption(parsed->parsed, error);
    if (!threads) return cli::UsageError(err, "words", error);
    // Each FILE in turn: one that fails gives its message and makes the exit code 1.
    int code = cli::kExitOk;
    bool tsv_header_written = false;
    for (const std::string& path : parsed->files) {
        code = std::max(code, WordsOfFile(path, *parsed, view, *threads, parsed->files.size() > 1,
                                          tsv_header_written, out, err));
    }
    return code;
}
