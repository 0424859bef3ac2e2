// The inputs of a module function: files by path, opened as the command line opens them
// (compressed input decompressed whatever its name), or bytes given in memory, read through
// the same memory source the tests and fuzz targets use.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/messages.h"
#include "input/source.h"
#include "python/errors.h"

namespace pyquorvel {

struct NamedSource {
    std::string name;  // The path, or the name of the memory input ("<sequence>", "<text>").
    std::unique_ptr<input::Source> source;
};

// Opens every path, or the one memory input when `memory` is given; `seekable` when the
// reader goes back in its input. Throws an unreadable Failure, "PATH: REASON", for the first
// path that cannot be opened.
std::vector<NamedSource> OpenSources(const std::vector<std::string>& paths,
                                     const std::optional<std::string>& memory,
                                     const std::string& memory_name, bool seekable = false);

// Messages name files and words as the command line's do: "'TEXT'", and "PATH: REASON" for
// every failure that concerns a file.
using input::FileMessage;
using input::Quoted;

// Throws the Failure of `kind` for `path`: "PATH: REASON", `reason` escaped as the command
// line escapes it.
[[noreturn]] void ThrowFileFailure(ErrorKind kind, const std::string& path,
                                   const std::string& reason);

// Throws the Failure for a read of `path` that ended with `reason`: not a sequence file (or
// an empty one), or unreadable.
[[noreturn]] void ThrowReadFailure(const std::string& path, const std::string& reason);

// Throws the Failure for an input that changed while it was read.
[[noreturn]] void ThrowChanged(const std::string& path);

}  // namespace pyquorvel
