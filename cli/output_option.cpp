#include "cli/output_option.h"

#include <streambuf>

#include "cli/messages.h"
#include "cli/options.h"
#include "input/encoder.h"
#include "input/file_identity.h"
#include "input/file_source.h"
#include "input/output_file.h"

namespace cli {
namespace {

// Hands a stream's bytes to an output file in large writes.
class FileBuffer : public std::streambuf {
  public:
    explicit FileBuffer(input::OutputFile& file) : file_(file), bytes_(1 << 20) {
        setp(bytes_.data(), bytes_.data() + bytes_.size());
    }

  protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

  private:
    bool Drain() {
        const bool written = file_.Write(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(bytes_.data(), bytes_.data() + bytes_.size());
        return written;
    }
    input::OutputFile& file_;
    std::vector<char> bytes_;
};

}  // namespace

std::optional<std::string> TakeOutputOption(std::vector<std::string>& args, std::string& error) {
    std::optional<std::string> path;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (arg == "-o" || arg == "--output") {
            if (i + 1 == args.size()) {
                error = "option " + Quoted(arg) + " needs a value";
                return std::nullopt;
            }
            path = args[++i];
        } else if (arg.rfind("--output=", 0) == 0) {
            path = arg.substr(9);
        } else if (arg.size() > 2 && arg.rfind("-o", 0) == 0) {
            path = arg.substr(2);
        } else {
            rest.push_back(arg);
        }
    }
    if (path == "-") {
        // "-o -" is standard output, as it is for every tool that takes -o.
        args = std::move(rest);
        return std::nullopt;
    }
    if (!path) return std::nullopt;
    if (path->empty()) {
        error = "-o FILE needs a file name";
        return std::nullopt;
    }
    // Replacing an input by the output would lose it: the same device and inode is the same
    // file, whatever path or link names it.
    const input::FileIdentity output = input::IdentityOf(*path);
    for (const std::string& arg : rest) {
        if (arg.empty() || arg == "-") continue;
        const input::FileIdentity other = input::IdentityOfInput(arg);
        if (output.size >= 0 && other.size >= 0 && output.device == other.device &&
            output.inode == other.inode) {
            error = "-o " + Quoted(*path) + " is the input file " + Quoted(arg);
            return std::nullopt;
        }
    }
    args = std::move(rest);
    return path;
}

int RunIntoFile(const std::string& path, const std::function<int(std::ostream&)>& run,
                std::ostream& err) {
    const auto fail = [&](const std::string& reason) {
        return FileError(err, path, Escaped(reason));
    };
    std::string error;
    std::unique_ptr<input::OutputFile> file =
        input::OutputFile::Create(path, input::EncoderForName(path), error);
    if (!file) return fail("cannot be written: " + error);
    int code = kExitOk;
    {
        FileBuffer buffer(*file);
        std::ostream out(&buffer);
        code = run(out);
        out.flush();
    }
    if (code != kExitOk) return code;
    if (!file->Commit()) return fail("cannot be written: " + file->Error());
    return code;
}

}  // namespace cli
