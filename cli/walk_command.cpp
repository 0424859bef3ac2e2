// quorvel-cli walk: the walk profile of a sequence file, then any number of zooms.
#include <cstdio>
#include <limits>
#include <sstream>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "input/file_source.h"
#include "sequence/dnadoc.h"
#include "sequence_view/walk_graph_renderer.h"

namespace {

constexpr const char* kWalkUsage =
    "Usage: quorvel-cli walk FILE [--up BASES] [--zoom FIRST:LAST]... [--format text|tsv|json]\n"
    "                        [--picture PICTURE]\n"
    "Walks the sequence of FILE: each base in BASES (any of a, c, g, t; default ct; empty for\n"
    "none) steps the level up, every other base down. The whole sequence is walked first,\n"
    "then each --zoom range in order, as the zoom dialog would. --picture also draws the\n"
    "last walk's graph as the window shows it into PICTURE (.png, .svg, .pdf).\n";

// One computed walk, copied out of the document.
struct Walk {
    int32_t first, last, scale, blocks, base, max_step, whole_first, whole_last;
    std::vector<int32_t> points;
};

Walk TakeWalk(const CDnaDoc& doc) {
    Walk walk{doc.min_num,      doc.max_num,      doc.scale, doc.max_array, doc.base, doc.max_step,
              doc.init_min_num, doc.init_max_num, {}};
    for (int i = 0; i < doc.max_array; ++i) walk.points.push_back(doc.step[i]);
    return walk;
}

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

void WriteTsv(const std::vector<Walk>& walks, std::ostream& out) {
    out << "walk\tpoint\tposition\tlevel\n";
    for (size_t w = 0; w < walks.size(); ++w) {
        const Walk& walk = walks[w];
        for (size_t i = 0; i < walk.points.size(); ++i) {
            out << w + 1 << '\t' << i << '\t' << PositionOf(walk, static_cast<int64_t>(i)) << '\t'
                << int64_t{walk.base} + walk.points[i] << '\n';
        }
    }
}

void WriteJson(const std::vector<Walk>& walks, const std::string& path, const std::string& up,
               std::ostream& out) {
    out << "{\"file\": " << cli::JsonString(path) << ", \"up\": " << cli::JsonString(up)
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

}  // namespace

int RunWalk(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<cli::ParsedArgs> parsed =
        cli::ParseArgs(args, {"up", "zoom", "format", "picture"}, error);
    if (!parsed) return cli::UsageError(err, "walk", error);
    if (parsed->help) {
        out << kWalkUsage;
        return cli::kExitOk;
    }
    if (parsed->positional.size() != 1)
        return cli::UsageError(err, "walk", "expects exactly one FILE");
    const std::string& path = parsed->positional[0];

    bool up[4] = {false, true, false, true};  // a, c, g, t: the document's defaults.
    if (const auto text = parsed->Last("up")) {
        std::fill(std::begin(up), std::end(up), false);
        for (const char c : *text) {
            const size_t base = std::string_view("acgt").find(c);
            if (base == std::string_view::npos)
                return cli::UsageError(
                    err, "walk", cli::Quoted(*text) + " names a base that is not a, c, g or t");
            up[base] = true;
        }
    }
    std::vector<std::pair<int32_t, int32_t>> zooms;
    for (const std::string& text : parsed->All("zoom")) {
        const size_t colon = text.find(':');
        const auto first =
            colon == std::string::npos
                ? std::nullopt
                : cli::ParseInteger(text.substr(0, colon), 1, std::numeric_limits<int32_t>::max());
        const auto last = first ? cli::ParseInteger(text.substr(colon + 1), 1,
                                                    std::numeric_limits<int32_t>::max())
                                : std::nullopt;
        if (!last)
            return cli::UsageError(
                err, "walk",
                "--zoom takes FIRST:LAST, two integers of at least 1, not " + cli::Quoted(text));
        zooms.emplace_back(static_cast<int32_t>(*first), static_cast<int32_t>(*last));
    }
    const std::optional<cli::Format> format_option = cli::FormatOption(*parsed, error);
    if (!format_option) return cli::UsageError(err, "walk", error);
    const cli::Format format = *format_option;
    const std::optional<std::string> picture = cli::PictureOption(*parsed, {path}, error);
    if (!error.empty()) return cli::UsageError(err, "walk", error);

    // Drive the document as the window does: choose the file, set the directions, walk the
    // whole sequence, then zoom in order on the same document.
    CDnaDoc doc;
    doc.OnNewDocument();
    doc.OldFileName = path;
    doc.open_input = input::OpenPath;
    doc.m_Ready = 1;
    doc.m_A_up = up[0], doc.m_A_dn = !up[0];
    doc.m_C_up = up[1], doc.m_C_dn = !up[1];
    doc.m_G_up = up[2], doc.m_G_dn = !up[2];
    doc.m_T_up = up[3], doc.m_T_dn = !up[3];
    doc.m_Ready_Graph = 0;
    doc.flag_eq_file = 0;
    doc.ReadFileGraph();
    std::vector<Walk> walks;
    if (doc.m_OpenFailed) return cli::Unreadable(err, path);
    if (doc.m_InputChanged) return cli::ChangedWhileRead(err, path);
    walks.push_back(TakeWalk(doc));
    for (const auto& [first, last] : zooms) {
        doc.min_num = first;
        doc.max_num = last;
        doc.flag_eq_file = 1;
        doc.ReadFileGraph();
        if (doc.m_OpenFailed) return cli::Unreadable(err, path);
        if (doc.m_InputChanged) return cli::ChangedWhileRead(err, path);
        walks.push_back(TakeWalk(doc));
    }
    if (picture) {
        if (const int code = cli::WritePicture(*picture, doc, DrawWalkGraph, WalkGraphExtent(), err); code != 0)
            return code;
    }

    std::string up_letters;
    for (int base = 0; base < 4; ++base)
        if (up[base]) up_letters += "acgt"[base];
    switch (format) {
        case cli::Format::kText:
            WriteText(walks, Directions(doc), out);
            break;
        case cli::Format::kTsv:
            WriteTsv(walks, out);
            break;
        case cli::Format::kJson:
            WriteJson(walks, path, up_letters, out);
            break;
    }
    return cli::kExitOk;
}
