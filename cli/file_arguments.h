// What every quorvel-cli command that reads files does first, written once: its arguments
// parsed (FILE..., --format, --picture, --quiet, and its own options), --help answered, and
// each FILE opened as the command line reads input, with the failure reported.
//
//   const cli::FileCommand kCommand{"table", kUsage, {"length"}, {}, true};
//   int exit_code = 0;
//   const auto args = cli::ParseFileArguments(kCommand, argv, out, err, exit_code);
//   if (!args) return exit_code;  // --help answered (0), or a usage error reported (2).
//   for (const std::string& path : args->files) {
//       std::unique_ptr<input::Source> source = cli::OpenFileArgument(path, false, err);
//       if (!source) { exit_code = cli::kExitUnreadable; continue; }  // Reported already.
//       ...
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "input/source.h"

namespace cli {

// A command that reads files.
struct FileCommand {
    const char* name;                 // As typed: "table".
    const char* usage;                // Its --help text.
    std::vector<std::string> valued;  // Its own options that take a value, without dashes.
    std::vector<std::string> flags;   // Its own options that take none.
    bool takes_record = false;        // It takes --record NAME|N.
    bool takes_rna = false;           // It takes --rna (as every command with --record does).
};

struct FileArguments {
    std::string command;             // The command's name, for usage messages.
    ParsedArgs parsed;               // Everything, for the command's own options.
    std::vector<std::string> files;  // At least one; "-" is standard input.
    Format format = Format::kText;
    std::optional<std::string> picture;  // A writable picture path that is no input.
    bool quiet = false;                  // --quiet: no warnings (errors stay).
    std::optional<std::string> record;   // --record: a record's name or 1-based index.
    bool rna = false;                    // --rna: U (either case) is read as T.
};

// Parses `args` of `command`. Returns nothing with `exit_code` set when the command is done:
// 0 after --help (the usage written to `out`), 2 after a usage error (written to `err`).
std::optional<FileArguments> ParseFileArguments(const FileCommand& command,
                                                const std::vector<std::string>& args,
                                                std::ostream& out, std::ostream& err,
                                                int& exit_code);

// Opens FILE for reading as every command does: "-" is standard input, compressed input is
// decompressed whatever its name, and with `seekable` the source can go back (a pipe or a
// compressed file is first copied aside). On failure writes "quorvel-cli: FILE: REASON" to
// `err` and returns null.
std::unique_ptr<input::Source> OpenFileArgument(const std::string& path, bool seekable,
                                                std::ostream& err);

// Says that `path` holds no record `record` (--record NAME|N), naming the first of its
// records (`names`, of `count` in all) as a usage error of `command`; returns kExitUsage.
int NoSuchRecord(std::ostream& err, const std::string& command, const std::string& record,
                 const std::string& path, const std::vector<std::string>& names, int64_t count);

// "warning: MESSAGE" on `err`, unless `quiet`.
void Warn(std::ostream& err, bool quiet, std::string_view message);

}  // namespace cli
