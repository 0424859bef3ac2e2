// A source read to its end with Read, `piece` bytes at a time at most: small pieces cross
// every boundary of the reader behind it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "input/source.h"

namespace test_support {

inline std::string ReadAll(input::Source& source, std::size_t piece) {
    std::string bytes;
    std::vector<char> buffer(piece);
    for (std::ptrdiff_t got; (got = source.Read(buffer.data(), piece)) > 0;)
        bytes.append(buffer.data(), static_cast<std::size_t>(got));
    return bytes;
}

}  // namespace test_support
