// A fixture for readers that size their buffers by what a source says of itself: bytes in
// memory whose identity gives fewer bytes than they hold, as a file that grew after it was
// opened does. Seekable or not, as asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "input/memory_source.h"
#include "input/source.h"

namespace input_test {

class UnderstatedSource final : public input::Source {
  public:
    UnderstatedSource(std::string bytes, std::int64_t said_size, bool seekable)
        : Source("understated"),
          bytes_(input::MemorySource("understated", std::move(bytes))),
          said_size_(said_size),
          seekable_(seekable) {}

    std::ptrdiff_t Read(char* buffer, std::size_t n) override { return bytes_->Read(buffer, n); }
    bool Seekable() const override { return seekable_; }
    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        return bytes_->ReadAt(buffer, n, offset);
    }
    input::FileIdentity Identity() const override {
        input::FileIdentity identity = bytes_->Identity();
        identity.size = said_size_;
        return identity;
    }

  private:
    std::unique_ptr<input::Source> bytes_;
    const std::int64_t said_size_;
    const bool seekable_;
};

}  // namespace input_test
