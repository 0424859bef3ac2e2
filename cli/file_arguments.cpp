#include "cli/file_arguments.h"

#include "cli/messages.h"
#include "cli/out_of_memory.h"
#include "cli/picture_option.h"
#include "input/open_input.h"

namespace cli {

std::optional<FileArguments> ParseFileArguments(const FileCommand& command,
                                                const std::vector<std::string>& args,
                                                std::ostream& out, std::ostream& err,
                                                int& exit_code) {
    std::vector<std::string> valued = command.valued;
    valued.insert(valued.end(), {"format", "picture"});
    if (command.takes_record) valued.push_back("record");
    std::vector<std::string> flags = command.flags;
    if (command.takes_record || command.takes_rna) flags.push_back("rna");
    flags.push_back("quiet");

    std::string error;
    std::optional<ParsedArgs> parsed = ParseArgs(args, valued, error, flags);
    exit_code = kExitUsage;
    if (!parsed) {
        UsageError(err, command.name, error);
        return std::nullopt;
    }
    if (parsed->help) {
        out << command.usage;
        exit_code = kExitOk;
        return std::nullopt;
    }
    FileArguments result;
    result.command = command.name;
    result.files = parsed->positional;
    if (result.files.empty()) {
        UsageError(err, command.name, "expects a FILE (or - for standard input)");
        return std::nullopt;
    }
    const std::optional<Format> format = FormatOption(*parsed, error);
    if (!format) {
        UsageError(err, command.name, error);
        return std::nullopt;
    }
    result.format = *format;
    result.picture = PictureOption(*parsed, result.files, error);
    if (!error.empty()) {
        UsageError(err, command.name, error);
        return std::nullopt;
    }
    result.quiet = parsed->Last("quiet").has_value();
    result.record = parsed->Last("record");
    result.rna = parsed->Last("rna").has_value();
    if (result.record && result.record->empty()) {
        UsageError(err, command.name, "--record takes a record's name or number");
        return std::nullopt;
    }
    result.parsed = std::move(*parsed);
    exit_code = kExitOk;
    return result;
}

std::unique_ptr<input::Source> OpenFileArgument(const std::string& path, bool seekable,
                                                std::ostream& err) {
    ReadingFile(path);
    input::Opened opened = seekable ? input::OpenSeekable(path) : input::OpenInput(path);
    if (!opened) {
        FileError(err, path, Escaped(opened.error));
        return nullptr;
    }
    return std::move(opened.source);
}

int NoSuchRecord(std::ostream& err, const std::string& command, const std::string& record,
                 const std::string& path, const std::vector<std::string>& names, int64_t count) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + Quoted(name);
    if (count > static_cast<int64_t>(names.size()))
        list += " and " + std::to_string(count - static_cast<int64_t>(names.size())) + " more";
    return UsageError(
        err, command,
        "no record " + Quoted(record) + " in " + Quoted(path) + "; its records: " + list);
}

void Warn(std::ostream& err, bool quiet, std::string_view message) {
    if (!quiet) err << "warning: " << message << "\n";
}

}  // namespace cli
