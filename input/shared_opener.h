// Independent views of one seekable source, for documents that open their input again for
// each pass (each zoom of the walk): standard input or a decompressed file, copied once by
// input::OpenSeekable, serves them all. No Qt.
#pragma once

#include <memory>

#include "input/source.h"

namespace input {

// An opener that, whatever the path it is asked for, hands out a new view of `seekable`:
// same bytes, name and identity, with a read position of its own. The views share the
// source and keep it alive. Fails each opening when `seekable` is null or cannot seek.
Opener SharedOpener(std::shared_ptr<Source> seekable);

}  // namespace input
