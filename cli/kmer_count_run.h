// What the commands that count k-mers of sequence files (kmers, profile) share: the memory
// options that bound the count (--memory, --tmp-dir) checked before anything is read, and
// the reading of one FILE into a counter with the messages for what can go wrong on the way
// (a malformed read named by its record and line, a file that changes, a full scratch
// disk, a file with no sequence).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "analysis/kmers/kmers.h"
#include "cli/options.h"
#include "input/source.h"
#include "records/read_records.h"

namespace cli {

// Sets settings.memory and settings.scratch from --memory and --tmp-dir (settings.k and
// threads already set) and returns the scratch folder; nothing, with `error` set, when the
// memory is below what the count needs or the folder cannot take temporary files.
std::optional<std::string> CountMemoryOptions(const ParsedArgs& parsed,
                                              analysis::KmerSettings& settings, std::string& error);

// Which records of a FILE are counted: all, or the one that --record NAME|N of `command`
// chooses (a 1-based index when it is all digits, else a name).
struct CountedRecords {
    std::optional<std::string> record;
    std::string command;
};

// Reads `source`, the FILE `path`, into `sink` with `options`, only the records `chosen`
// names. `records` tells how many records the sink has begun. Returns kExitOk, or writes why
// to `err` and returns the exit code: the file gave no record, or it could not be read to its
// end (1), or it holds no record chosen (2, naming the first ten there are). A chosen record
// without a sequence among records with one gets a warning line (none when `quiet`).
int ReadIntoCounter(input::Source& source, const std::string& path, records::SequenceSink& sink,
                    records::ReadOptions options, const std::function<int()>& records,
                    std::ostream& err, bool quiet = false, const CountedRecords& chosen = {});

// Runs `finish`, the end of a count of `path`; kExitOk, or why the scratch space failed.
int FinishCount(const std::function<void()>& finish, const std::string& path, std::ostream& err);

}  // namespace cli
