// A fixture for readers that must notice a file changing under them: fixed bytes in memory
// whose file seems to grow by a byte with every read, as a log that is being written does.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "input/memory_source.h"
#include "input/source.h"

namespace input_test {

class GrowingSource final : public input::Source {
  public:
    GrowingSource(const std::string& name, std::string bytes)
        : Source(name), bytes_(input::MemorySource(name, std::move(bytes))) {}

    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        ++reads_;
        return bytes_->Read(buffer, n);
    }
    bool Seekable() const override { return true; }
    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        ++reads_;
        return bytes_->ReadAt(buffer, n, offset);
    }
    input::FileIdentity Identity() const override { return bytes_->Identity(); }
    input::FileIdentity CurrentIdentity() const override {
        input::FileIdentity now = Identity();
        now.size += reads_;
        return now;
    }

  private:
    std::unique_ptr<input::Source> bytes_;
    std::atomic<int> reads_{0};  // Counted by several threads at once.
};

// Opens every path as a fresh GrowingSource of `bytes`.
inline input::Opener GrowingOpener(std::string bytes) {
    return [bytes = std::move(bytes)](const std::string& path) {
        return input::Opened{std::make_unique<GrowingSource>(path, bytes), {}};
    };
}

}  // namespace input_test
