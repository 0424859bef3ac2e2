#include "records/format.h"

#include "records/fastq_lines.h"
#include "records/sequence_bytes.h"

namespace records {
namespace {

bool IsBlankByte(char c) { return ByteClassOf(c) == kBlank; }

}  // namespace

std::string_view RecordProblem(Format format, bool has_section, int64_t characters) {
    if (!has_section)
        return format == Format::kEmbl ? "no sequence found (no SQ line)"
                                       : "no sequence found (no ORIGIN line)";
    if (characters == 0) return "the sequence section is empty";
    return {};
}

std::string_view FirstToken(std::string_view line) {
    size_t begin = 0;
    while (begin < line.size() && IsSpace(line[begin])) ++begin;
    size_t end = begin;
    while (end < line.size() && !IsSpace(line[end])) ++end;
    return line.substr(begin, end - begin);
}

std::string_view SecondToken(std::string_view line) {
    const std::string_view first = FirstToken(line);
    const size_t after = static_cast<size_t>(first.data() + first.size() - line.data());
    return FirstToken(line.substr(after));
}

std::string_view EmblCode(std::string_view line) {
    if (line.size() < 2 || (line.size() > 2 && !IsSpace(line[2]))) return {};
    return line.substr(0, 2);
}

bool IsLocusLine(std::string_view line) {
    return line.substr(0, 5) == "LOCUS" && (line.size() == 5 || IsSpace(line[5]));
}

bool IsOriginLine(std::string_view line) { return FirstToken(line) == "ORIGIN"; }

std::string_view UnknownFormatReason(std::string_view head, bool complete) {
    return complete && head.empty() ? kEmptyFile : kNotSequenceFile;
}

bool IsNoSequenceFile(std::string_view error) {
    return error == kNotSequenceFile || error == kEmptyFile;
}

std::optional<Format> FormatOfHead(std::string_view head, bool complete) {
    size_t first = 0;
    while (first < head.size() && IsSpace(head[first])) ++first;
    if (first == head.size()) return std::nullopt;  // Empty, or blanks only.
    if (head[first] == '>') return Format::kFasta;
    if (head[first] == '@') {
        if (FastqHeadParses(head, complete)) return Format::kFastq;
        return std::nullopt;
    }
    const bool line_start = first == 0 || head[first - 1] == '\n';
    if (line_start && head.substr(first, 2) == "ID" && head.size() > first + 2 &&
        IsBlankByte(head[first + 2]))
        return Format::kEmbl;

    bool letters_only = true;
    for (size_t at = 0; at < head.size();) {
        size_t end = head.find('\n', at);
        const bool whole = end != std::string_view::npos || complete;
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = head.substr(at, end - at);
        if (whole && (IsLocusLine(line) || IsOriginLine(line))) return Format::kGenBank;
        for (char c : line)
            if (!IsLetter(c) && !IsSpace(c)) letters_only = false;
        at = end + 1;
    }
    if (letters_only) return Format::kBare;
    return std::nullopt;
}

}  // namespace records
