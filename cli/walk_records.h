// What the walk analyses (skew, dfa) share on the command line: reading each FILE ("-" for
// standard input; compressed input is decompressed) record by record into an analysis,
// only the record that --record chooses when it is given, and writing their numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "cli/options.h"
#include "records/sequence_sink.h"

namespace cli {

// --record NAME|N: the record of that 1-based index when N is a positive integer, else the
// record of that name.
struct RecordChoice {
    std::string text;
    std::optional<std::int64_t> index;
};
std::optional<RecordChoice> RecordOption(const ParsedArgs& parsed);

// Reads the records of `path` into `sink`, only the chosen one when `choice` is given.
// Returns kExitOk; or writes why the file cannot be read and returns kExitUnreadable (what
// the sink got is then no result); or, when no record of the file is the chosen one, writes
// the names of the first ten and returns kExitUsage. A record without a sequence is named
// in a warning and left out.
int ReadWalkRecords(const std::string& command, const std::string& path,
                    const std::optional<RecordChoice>& choice, records::SequenceSink& sink,
                    std::ostream& err);

// Bases given as letters in either case, lower-cased; nothing when one is not a, c, g or t.
std::optional<std::string> BaseLetters(const std::string& text);

// A number in the shortest text that reads back as the same double ("0.25", "1e-07").
std::string ShortestNumber(double value);
// The same, or "null" for none: a JSON value.
std::string JsonNumber(const std::optional<double>& value);
// The same, or an empty field for none: a TSV field.
std::string TsvNumber(const std::optional<double>& value);

}  // namespace cli
