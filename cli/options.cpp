#include "cli/options.h"

#include <algorithm>
#include <charconv>

#include "cli/messages.h"

namespace cli {

std::optional<std::string> ParsedArgs::Last(const std::string& name) const {
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

std::vector<std::string> ParsedArgs::All(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : options)
        if (key == name) values.push_back(value);
    return values;
}

namespace {

// The short options that shell users expect, each the first letter of its long name.
constexpr std::pair<char, const char*> kShortOptions[] = {
    {'t', "threads"}, {'f', "format"}, {'q', "quiet"}};

// `arg` with a short option written as its long one: "-t 4" as "--threads 4", "-t4" as
// "--threads=4", "-q" as "--quiet". Anything else stays as it is.
std::string LongForm(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') return arg;
    for (const auto& [letter, name] : kShortOptions) {
        if (arg[1] != letter) continue;
        if (arg.size() == 2) return std::string("--") + name;
        return letter == 'q' ? arg : std::string("--") + name + "=" + arg.substr(2);
    }
    return arg;
}

}  // namespace

std::optional<ParsedArgs> ParseArgs(const std::vector<std::string>& args,
                                    const std::vector<std::string>& valued, std::string& error,
                                    const std::vector<std::string>& flags) {
    ParsedArgs parsed;
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string arg = options_ended ? args[i] : LongForm(args[i]);
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            continue;
        }
        // Every command takes --quiet: no progress line, and no warnings where it gives any.
        if (arg == "--quiet") {
            parsed.options.emplace_back("quiet", "");
            continue;
        }
        if (std::find(flags.begin(), flags.end(), arg.substr(2)) != flags.end()) {
            parsed.options.emplace_back(arg.substr(2), "");
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            error = "unknown option " + Quoted(arg);
            return std::nullopt;
        }
        const size_t equals = arg.find('=');
        const std::string name =
            arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        if (std::find(valued.begin(), valued.end(), name) == valued.end()) {
            error = "unknown option " + Quoted("--" + name);
            return std::nullopt;
        }
        if (equals != std::string::npos) {
            parsed.options.emplace_back(name, arg.substr(equals + 1));
        } else if (i + 1 < args.size()) {
            parsed.options.emplace_back(name, args[++i]);
        } else {
            error = "option " + Quoted("--" + name) + " needs a value";
            return std::nullopt;
        }
    }
    return parsed;
}

std::optional<Format> FormatOption(const ParsedArgs& parsed, std::string& error) {
    const std::string text = parsed.Last("format").value_or("text");
    if (text == "text") return Format::kText;
    if (text == "tsv") return Format::kTsv;
    if (text == "json") return Format::kJson;
    error = "unknown format " + Quoted(text);
    return std::nullopt;
}

std::optional<int64_t> ParseInteger(const std::string& text, int64_t low, int64_t high) {
    int64_t value = 0;
    const char* const first = text.data();
    const char* const last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc() || end != last || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<int> ThreadsOption(const ParsedArgs& parsed, std::string& error) {
    const std::optional<std::string> text = parsed.Last("threads");
    if (!text) return 0;
    const std::optional<int64_t> value = ParseInteger(*text, 1, 4096);
    if (!value) {
        error = "--threads T must be 1 to 4096, not " + Quoted(*text);
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

int UsageError(std::ostream& err, const std::string& command, const std::string& message) {
    err << "quorvel-cli " << command << ": " << message << "\n"
        << "Try 'quorvel-cli " << command << " --help'.\n";
    return kExitUsage;
}

int FileError(std::ostream& err, std::string_view path, std::string_view reason) {
    err << "quorvel-cli: " << FileMessage(path, reason) << "\n";
    return kExitUnreadable;
}

int ChangedWhileRead(std::ostream& err, const std::string& path) {
    return FileError(err, path, kChangedWhileRead);
}

std::vector<std::string> LongK(const std::vector<std::string>& args) {
    std::vector<std::string> result;
    bool options_ended = false;
    for (const std::string& arg : args) {
        if (!options_ended && arg == "-k") {
            result.push_back("--k");
        } else if (!options_ended && arg.size() > 2 && arg.rfind("-k", 0) == 0) {
            result.push_back("--k=" + arg.substr(2));
        } else {
            options_ended = options_ended || arg == "--";
            result.push_back(arg);
        }
    }
    return result;
}

}  // namespace cli
