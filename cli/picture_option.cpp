#include "cli/picture_option.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cli/options.h"
#include "drawing/picture_file.h"
#include "sequence/dnadoc.h"

namespace cli {

std::optional<std::string> PictureOption(const ParsedArgs& parsed, std::string& error) {
    const std::optional<std::string> path = parsed.Last("picture");
    if (!path) return std::nullopt;
    std::string extension = std::filesystem::path(*path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png" || extension == ".svg" || extension == ".pdf") return path;
    error = "--picture takes a file ending in .png, .svg or .pdf, not '" + *path + "'";
    return std::nullopt;
}

int WriteRenderedPicture(const std::string& path, const std::function<void(CDC&)>& render,
                         CSize extent, std::ostream& err) {
    std::string error;
    if (!WritePictureFile(path, extent, render, &error)) {
        err << "quorvel-cli: " << error << "\n";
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
