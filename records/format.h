// The formats of sequence files that the record readers know, and how a file's content tells
// which one it is (never its name). No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace records {

enum class Format {
    kGenBank,  // A LOCUS or an ORIGIN line; one record per LOCUS line.
    kFasta,    // '>' header lines, each followed by its sequence lines.
    kEmbl,     // ID line ... SQ line, sequence lines, "//".
    kBare,     // Letters, blanks and line ends only: one record.
    kFastq,    // Reads: an '@' line, sequence lines, a '+' line, quality lines.
};

// The message for an input that is none of these.
inline constexpr std::string_view kNotSequenceFile =
    "not a sequence file (GenBank, EMBL, FASTA, FASTQ or bare sequence expected)";
// The message for an input of no bytes at all, which says more than kNotSequenceFile.
inline constexpr std::string_view kEmptyFile = "the file is empty";

// Why a file that begins with `head` is refused when FormatOfHead cannot tell its format:
// kEmptyFile when `head` is the whole file and holds nothing, else kNotSequenceFile.
std::string_view UnknownFormatReason(std::string_view head, bool complete);

// Whether `error` says that an input holds no sequence file at all (kNotSequenceFile or
// kEmptyFile), rather than that it could not be read.
bool IsNoSequenceFile(std::string_view error);

// Why a record of `format` has no sequence, or empty when it has one: it had no ORIGIN line
// (GenBank) or SQ line (EMBL), or no sequence character.
std::string_view RecordProblem(Format format, bool has_section, int64_t characters);

// The format of a file that begins with `head`, when the head tells: FASTA when its first
// byte other than a blank or line end is '>', FASTQ when it is '@' and the first read follows
// the FASTQ rules, EMBL when its first line that is not blank
// begins with "ID" and a blank, GenBank when one of its lines begins with "LOCUS" or has the first
// token "ORIGIN", bare sequence when it holds letters, blanks and line ends only, and at least one
// letter. `complete` says that `head` is the whole file: a line cut at its end is then whole.
std::optional<Format> FormatOfHead(std::string_view head, bool complete);

// Whether `line` (without its line feed) is a GenBank header line that the format relies on.
bool IsLocusLine(std::string_view line);
bool IsOriginLine(std::string_view line);

// The EMBL line code of `line` (without its line feed): its first two bytes when a blank or
// the line's end follows them, else empty.
std::string_view EmblCode(std::string_view line);

// The first token of `line`: the bytes up to the first blank, after leading blanks.
std::string_view FirstToken(std::string_view line);
// The token after the first one.
std::string_view SecondToken(std::string_view line);

}  // namespace records
