// Command-line parsing shared by the quorvel-cli subcommands: options as "--name value" or
// "--name=value", "--" ending the options, everything else positional; the output formats;
// and the exit codes with their messages.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUnreadable = 1;
inline constexpr int kExitUsage = 2;

struct ParsedArgs {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;  // In command-line order.
    bool help = false;                                         // --help or -h was given.

    // The last value given for `name`, if any.
    std::optional<std::string> Last(const std::string& name) const;
    // Every value given for `name`, in order.
    std::vector<std::string> All(const std::string& name) const;
};

// Splits `args`. `valued` names the options that take a value, `flags` those that take none
// (without the dashes; a flag is recorded with an empty value). On an unknown option or a
// missing value returns nothing and sets `error`.
std::optional<ParsedArgs> ParseArgs(const std::vector<std::string>& args,
                                    const std::vector<std::string>& valued, std::string& error,
                                    const std::vector<std::string>& flags = {});

enum class Format { kText, kTsv, kJson };
// The --format option: "text" (also when it is absent), "tsv" or "json". Anything else returns
// nothing and sets `error`.
std::optional<Format> FormatOption(const ParsedArgs& parsed, std::string& error);

// The --threads option: the threads a command computes on, 1 to 4096; 0 (every core) when it
// is absent. Anything else returns nothing and sets `error`.
std::optional<int> ThreadsOption(const ParsedArgs& parsed, std::string& error);

// `args` with "-k K" and "-kK" written as the long option "--k" (before any "--"), for the
// commands that take a word length.
std::vector<std::string> LongK(const std::vector<std::string>& args);

// A decimal integer within [low, high], nothing else.
std::optional<int64_t> ParseInteger(const std::string& text, int64_t low, int64_t high);

// Writes "quorvel-cli COMMAND: MESSAGE" and the hint to ask for help; returns kExitUsage.
int UsageError(std::ostream& err, const std::string& command, const std::string& message);

// Writes "quorvel-cli: FILE: REASON" (input::FileMessage: the name escaped for the terminal,
// `reason` as given), the form of every failure that concerns a file; returns
// kExitUnreadable.
int FileError(std::ostream& err, std::string_view path, std::string_view reason);

// Why a result is given nowhere when its input changed under the reader.
inline constexpr std::string_view kChangedWhileRead = "changed while it was being read";

// Writes that `path` changed while it was being read, so its result is shown nowhere; returns
// kExitUnreadable.
int ChangedWhileRead(std::ostream& err, const std::string& path);

}  // namespace cli
