#include "cli/picture_option.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_writer.h"
#include "input/file_source.h"
#include "sequence/dnadoc.h"

namespace cli {

std::optional<std::string> PictureOption(const ParsedArgs& parsed,
                                         const std::vector<std::string>& inputs,
                                         std::string& error) {
    const std::optional<std::string> path = parsed.Last("picture");
    if (!path) return std::nullopt;
    // Replacing an input by its own picture would lose it: the same device and inode is the
    // same file, whatever path or link names it.
    const input::FileIdentity picture = input::IdentityOf(*path);
    for (const std::string& input_path : inputs) {
        const input::FileIdentity input = input::IdentityOfInput(input_path);
        if (picture.size >= 0 && input.size >= 0 && picture.device == input.device &&
            picture.inode == input.inode) {
            error = "--picture " + Quoted(*path) + " is the input file " + Quoted(input_path);
            return std::nullopt;
        }
    }
    std::string extension = std::filesystem::path(*path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png" || extension == ".svg" || extension == ".pdf") return path;
    error = "--picture takes a file ending in .png, .svg or .pdf, not " + Quoted(*path);
    return std::nullopt;
}

int WriteRenderedPicture(const std::string& path, const std::function<void(CDC&)>& render,
                         CSize extent, std::ostream& err) {
    std::string error;
    const PictureFileWriter write = PictureWriter(error);
    if (write == nullptr) {
        err << "quorvel-cli: cannot draw pictures: " << Escaped(error) << "\n";
        return kExitUnreadable;
    }
    if (!write(path, extent, render, &error)) {
        err << "quorvel-cli: " << Escaped(error) << "\n";
        return kExitUnreadable;
    }
    return kExitOk;
}

int WritePicture(const std::string& path, const CDnaDoc& doc,
                 StatusPanes (*render)(CDC&, const CDnaDoc&), CSize extent, std::ostream& err) {
    return WriteRenderedPicture(
        path, [&](CDC& dc) { render(dc, doc); }, extent, err);
}

}  // namespace cli
