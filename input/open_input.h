// How the command line opens its inputs: by path, "-" for standard input, decompressed when
// the first bytes say so. No Qt.
#pragma once

#include <string>

#include "input/source.h"

namespace input {

// "-" is standard input, any other path a regular file (input::OpenFile's refusals), read
// through input::Decompressing: compressed input comes out decompressed, any other as it is.
Opened OpenInput(const std::string& path);

// As OpenInput, but the source is seekable, for readers that go back in their input: a plain
// regular file is itself; standard input that is a pipe, and any compressed input, is first
// copied whole (decompressed) into an unlinked temporary file (see input::Spooled). A read
// error or a corrupt input fails the opening with its reason.
Opened OpenSeekable(const std::string& path);

}  // namespace input
