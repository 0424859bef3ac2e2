// Runs a sequence command (table, walk) over every record of every FILE in turn, the way
// `wc` and `grep` go through their files: each record is handed to the command's document
// exactly as the window reads a file holding only that record, and its result is kept as
// text while the next record is read, so memory stays flat whatever the input. A file's
// results go out once the file has been read to its end: one that fails on the way (a
// corrupt or truncated compressed stream, a file that changes) gives none, unless they grew
// past 64 MiB first.
//
// It also does what all such commands share: a FILE or record that fails gives its message
// on standard error ("quorvel-cli: FILE: REASON") and makes the exit code 1 while the others
// are still reported; --record NAME|N picks one record of each file (none such: exit 2 with
// the names there are); a record with characters other than a, c, g, t skipped, or without a
// sequence among records that have one, gives a warning line (ten per file, then a sum);
// text output is headed "NAME (index I, N bases)" per record when the run has more than one;
// --picture draws the chosen record, or the first, and says which when there were several.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/file_arguments.h"
#include "input/source.h"
#include "records/record_files.h"

namespace cli {

// Which record a result belongs to, for the output's "record" and "index" fields.
struct RecordLabel {
    std::string file;  // The FILE argument.
    records::RecordInfo info;
};

class RecordCommand {
  public:
    virtual ~RecordCommand() = default;
    // Computes the results of one record, opening it through `opener` (once for a streamed
    // record, as often as needed for a seekable one). Returns why there is no result, or
    // nothing to say when there is one (a failed read is noticed by the caller).
    virtual std::string Compute(const input::Opener& opener, const records::RecordFiles& files) = 0;
    // Whether Compute counts the chunks that records::RecordFiles::CountingChunks hands out,
    // when there are any.
    virtual bool CountsChunksAsIndexed() const { return false; }
    // Writes the results last computed.
    virtual void Write(const RecordLabel& label, Format format, std::ostream& out) = 0;
    // Draws the results last computed into the picture file; the exit code.
    virtual int DrawPicture(const std::string& path, std::ostream& err) = 0;
};

// Runs `command` over the records of args.files; `seekable` when the command goes back in
// its input. Returns the exit code.
int RunRecords(const FileArguments& args, bool seekable, RecordCommand& command, std::ostream& out,
               std::ostream& err);

// `text` as one field of a TSV row: a backslash, tab, line feed or CR written as \\, \t, \n, \r.
std::string TsvField(std::string_view text);

}  // namespace cli
