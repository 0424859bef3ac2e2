// quorvel-cli words: the most frequent words of a text file.
#include <cstdio>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "cli/words_picture.h"
#include "input/file_source.h"
#include "text/txtdoc.h"

namespace {

constexpr const char* kWordsUsage =
    "Usage: quorvel-cli words FILE [--format text|tsv|json]\n"
    "                         [--picture PICTURE [--view table|graph]]\n"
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
    "rank-frequency graph into PICTURE (.png, .svg, .pdf).\n";

// The window's table heading and columns: number, word right-aligned in 20, count.
constexpr const char* kHeading =
    "NO'                                 WORD               APPEARENCE";

int RankedRows(const CTxtDoc& doc) {
    int rows = 0;
    while (rows < CTxtDoc::kRankedRows && doc.array_names[rows].app != 0) ++rows;
    return rows;
}

void WriteWords(const CTxtDoc& doc, const std::string& path, cli::Format format,
                std::ostream& out) {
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
        case cli::Format::kTsv:
            out << "rank\tword\tcount\n";
            for (int i = 0; i < rows; ++i) {
                out << i + 1 << '\t' << doc.array_names[i].word << '\t' << doc.array_names[i].app
                    << '\n';
            }
            break;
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

}  // namespace

int RunWords(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<cli::ParsedArgs> parsed =
        cli::ParseArgs(args, {"format", "picture", "view"}, error);
    if (!parsed) return cli::UsageError(err, "words", error);
    if (parsed->help) {
        out << kWordsUsage;
        return cli::kExitOk;
    }
    if (parsed->positional.size() != 1)
        return cli::UsageError(err, "words", "expects exactly one FILE");
    const std::string& path = parsed->positional[0];
    const std::optional<cli::Format> format_option = cli::FormatOption(*parsed, error);
    if (!format_option) return cli::UsageError(err, "words", error);
    const cli::Format format = *format_option;
    const std::optional<std::string> picture = cli::PictureOption(*parsed, {path}, error);
    if (!error.empty()) return cli::UsageError(err, "words", error);
    cli::TxtPicture view = cli::TxtPicture::kTable;
    if (const auto text = parsed->Last("view")) {
        if (!picture) return cli::UsageError(err, "words", "--view goes with --picture");
        const auto value = cli::ParseTxtPicture(*text);
        if (!value) return cli::UsageError(err, "words", "unknown view " + cli::Quoted(*text));
        view = *value;
    }

    // Drive the document as the window's open command does.
    CTxtDoc doc;
    doc.OnNewDocument();
    doc.m_FileName = path;
    doc.open_input = input::OpenPath;
    doc.ReadFile();
    if (doc.m_OpenFailed) return cli::Unreadable(err, path);
    if (doc.m_InputChanged) return cli::ChangedWhileRead(err, path);
    if (doc.m_ready != 1) {
        err << "quorvel-cli: not enough memory to count the words of " << cli::Quoted(path) << "\n";
        return cli::kExitUnreadable;
    }
    if (picture) {
        if (const int code = cli::WriteTxtPicture(*picture, doc, view, err); code != 0) return code;
    }
    WriteWords(doc, path, format, out);
    return cli::kExitOk;
}
