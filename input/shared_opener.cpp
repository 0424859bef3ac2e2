#include "input/shared_opener.h"

namespace input {
namespace {

class View final : public Source {
  public:
    explicit View(std::shared_ptr<Source> shared)
        : Source(shared->Name()), shared_(std::move(shared)) {}

    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        const std::ptrdiff_t got = ReadAt(buffer, n, position_);
        if (got > 0) position_ += got;
        return got;
    }
    bool Seekable() const override { return true; }
    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        const std::ptrdiff_t got = shared_->ReadAt(buffer, n, offset);
        if (got < 0) SetError(shared_->Error());
        return got;
    }
    FileIdentity Identity() const override { return shared_->Identity(); }
    FileIdentity CurrentIdentity() const override { return shared_->CurrentIdentity(); }

  private:
    const std::shared_ptr<Source> shared_;
    std::int64_t position_ = 0;  // Offset of the next Read.
};

}  // namespace

Opener SharedOpener(std::shared_ptr<Source> seekable) {
    return [seekable = std::move(seekable)](const std::string&) {
        if (seekable == nullptr || !seekable->Seekable())
            return Opened{nullptr, "cannot be read again: it is not seekable"};
        return Opened{std::make_unique<View>(seekable), {}};
    };
}

}  // namespace input
