#include "input/memory_source.h"

#include <algorithm>
#include <cstring>

namespace input {
namespace {

class Memory final : public SeekableSource {
  public:
    Memory(std::string name, std::string bytes)
        : SeekableSource(std::move(name)), bytes_(std::move(bytes)) {}

    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        if (offset < 0 || static_cast<std::size_t>(offset) >= bytes_.size()) return 0;
        const std::size_t count = std::min(n, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes_.data() + offset, count);
        return static_cast<std::ptrdiff_t>(count);
    }
    FileIdentity Identity() const override {
        FileIdentity identity{Name()};
        identity.size = static_cast<int64_t>(bytes_.size());
        return identity;
    }

  private:
    const std::string bytes_;
};

}  // namespace

std::unique_ptr<Source> MemorySource(std::string name, std::string bytes) {
    return std::make_unique<Memory>(std::move(name), std::move(bytes));
}

Opener MemoryOpener(std::string bytes) {
    return [bytes = std::move(bytes)](const std::string& path) {
        return Opened{MemorySource(path, bytes), {}};
    };
}

}  // namespace input
