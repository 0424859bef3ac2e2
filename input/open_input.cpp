#include "input/open_input.h"

#include "input/decompressor.h"
#include "input/file_source.h"
#include "input/spool.h"

namespace input {

Opened OpenInput(const std::string& path) {
    Opened opened = OpenPath(path);
    if (opened) opened.source = Decompressing(std::move(opened.source));
    return opened;
}

Opened OpenSeekable(const std::string& path) {
    Opened opened = OpenInput(path);
    if (!opened || opened.source->Seekable()) return opened;
    return Spooled(std::move(opened.source));
}

}  // namespace input
