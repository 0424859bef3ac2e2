// A chunk of bytes held in memory as a source, so that a reader scans it as it scans a file.
// The bytes must outlive the source. No Qt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "input/source.h"

class ChunkSource final : public input::SeekableSource {
  public:
    ChunkSource(const char* bytes, std::size_t size)
        : SeekableSource("chunk"), bytes_(bytes), size_(size) {}
    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        if (offset >= static_cast<std::int64_t>(size_)) return 0;
        const std::size_t take = std::min(n, size_ - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes_ + offset, take);
        return static_cast<std::ptrdiff_t>(take);
    }

  private:
    const char* const bytes_;
    const std::size_t size_;
};
