// Writes a whole file so that nobody ever finds half of one: the bytes go to a temporary file
// beside the target, which replaces the target by a rename only once every byte is written,
// synced and closed. A failed write removes the temporary file and leaves the target as it
// was. A link is followed to the file it names, so the link stays a link. A target that is
// not a regular file (a device such as /dev/null or /dev/full, a FIFO with a reader) cannot
// be replaced by a rename and is written in place. No Qt.
#pragma once

#include <string>
#include <string_view>

// Why a write failed: at which step, and the system's reason.
struct ReplaceFileError {
    bool writing = false;  // False: the file could not be made; true: its bytes failed.
    std::string reason;    // In the system's words ("No space left on device").
};

// Puts `bytes` into the file at `path`. Returns true, or false with *error filled (when it is
// not null).
bool ReplaceFile(const std::string& path, std::string_view bytes, ReplaceFileError* error);
