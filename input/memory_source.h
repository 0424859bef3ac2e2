// Input held in memory: fixtures of tests and the inputs of the fuzz targets, read through
// exactly the code that reads files. Seekable. No Qt.
#pragma once

#include <memory>
#include <string>

#include "input/source.h"

namespace input {

// A source of `bytes`, named `name` in messages.
std::unique_ptr<Source> MemorySource(std::string name, std::string bytes);

// An opener that gives a fresh memory source of `bytes` for every path.
Opener MemoryOpener(std::string bytes);

}  // namespace input
