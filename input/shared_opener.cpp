#include "input/shared_opener.h"

namespace input {
namespace {

class View final : public SeekableSource {
  public:
    explicit View(std::shared_ptr<Source> shared)
        : SeekableSource(shared->Name()), shared_(std::move(shared)) {}

    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        const std::ptrdiff_t got = shared_->ReadAt(buffer, n, offset);
        if (got < 0) SetError(shared_->Error());
        return got;
    }
    FileIdentity Identity() const override { return shared_->Identity(); }
    FileIdentity CurrentIdentity() const override { return shared_->CurrentIdentity(); }

  private:
    const std::shared_ptr<Source> shared_;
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
