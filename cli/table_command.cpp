// quorvel-cli table: the ranked word table of a sequence file.
#include <cstdio>
#include <sstream>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "input/file_source.h"
#include "sequence/dnadoc.h"
#include "sequence_view/word_table_renderer.h"

namespace {

constexpr const char* kTableUsage =
    "Usage: quorvel-cli table FILE [--length L] [--format text|tsv|json] [--picture PICTURE]\n"
    "Ranks the DNA words of L bases (3 to 6, default 3) that tile the sequence of FILE:\n"
    "min(200, 4^L) rows, most frequent first; equal counts in word code order.\n"
    "--picture also draws the table as the window shows it into PICTURE (.png, .svg, .pdf).\n";

void WriteTable(const CDnaDoc& doc, const std::string& path, cli::Format format,
                std::ostream& out) {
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
        case cli::Format::kTsv:
            out << "rank\tword\tcount\n";
            for (int i = 0; i < doc.limit_array; ++i)
                out << i + 1 << '\t' << doc.sort_arr[i].dna << '\t' << doc.sort_arr[i].app << '\n';
            break;
        case cli::Format::kJson:
            out << "{\"file\": " << cli::JsonString(path) << ", \"length\": " << doc.m_Length
                << ", \"rows\": [";
            for (int i = 0; i < doc.limit_array; ++i) {
                out << (i ? ", " : "") << "{\"rank\": " << i + 1 << ", \"word\": \""
                    << doc.sort_arr[i].dna << "\", \"count\": " << doc.sort_arr[i].app << "}";
            }
            out << "]}\n";
            break;
    }
}

}  // namespace

int RunTable(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<cli::ParsedArgs> parsed =
        cli::ParseArgs(args, {"length", "format", "picture"}, error);
    if (!parsed) return cli::UsageError(err, "table", error);
    if (parsed->help) {
        out << kTableUsage;
        return cli::kExitOk;
    }
    if (parsed->positional.size() != 1)
        return cli::UsageError(err, "table", "expects exactly one FILE");
    const std::string& path = parsed->positional[0];

    int64_t length = 3;
    if (const auto text = parsed->Last("length")) {
        const auto value = cli::ParseInteger(*text, 3, 6);
        if (!value)
            return cli::UsageError(err, "table",
                                   "L must be 3, 4, 5 or 6, not " + cli::Quoted(*text));
        length = *value;
    }
    const std::optional<cli::Format> format_option = cli::FormatOption(*parsed, error);
    if (!format_option) return cli::UsageError(err, "table", error);
    const cli::Format format = *format_option;
    const std::optional<std::string> picture = cli::PictureOption(*parsed, {path}, error);
    if (!error.empty()) return cli::UsageError(err, "table", error);

    // Drive the document as the window does: choose the file, set the length, compute.
    CDnaDoc doc;
    doc.OnNewDocument();
    doc.OldFileName = path;
    doc.open_input = input::OpenPath;
    doc.m_Ready = 1;
    doc.m_Length = static_cast<uint16_t>(length);
    doc.m_Ready_Table = 0;
    doc.ReadFileTable();
    if (doc.m_OpenFailed) return cli::Unreadable(err, path);
    if (doc.m_InputChanged) return cli::ChangedWhileRead(err, path);
    if (picture) {
        if (const int code = cli::WritePicture(*picture, doc, DrawWordTable, WordTableExtent(), err); code != 0)
            return code;
    }
    WriteTable(doc, path, format, out);
    return cli::kExitOk;
}
