#include "records/rna_letters.h"

#include <utility>

namespace records {
namespace {

// The bytes of another source, u and U read as t and T.
class RnaAsDnaReader : public input::Source {
  public:
    explicit RnaAsDnaReader(std::unique_ptr<input::Source> source)
        : input::Source(source->Name()), source_(std::move(source)) {}

    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        return Mapped(buffer, source_->Read(buffer, n));
    }
    bool Seekable() const override { return source_->Seekable(); }
    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        return Mapped(buffer, source_->ReadAt(buffer, n, offset));
    }
    input::FileIdentity Identity() const override { return source_->Identity(); }
    input::FileIdentity CurrentIdentity() const override { return source_->CurrentIdentity(); }

  private:
    std::ptrdiff_t Mapped(char* buffer, std::ptrdiff_t got) {
        if (got < 0) SetError(source_->Error());
        if (got > 0) RnaAsDna(buffer, static_cast<std::size_t>(got), buffer);
        return got;
    }

    std::unique_ptr<input::Source> source_;
};

}  // namespace

void RnaAsDna(const char* p, std::size_t n, char* out) {
    // u and U differ from t and T by one: a subtraction of a 0/1 test, with no branch, so the
    // compiler can work on many bytes at once.
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        out[i] = static_cast<char>(c - static_cast<unsigned char>((c | 0x20) == 'u'));
    }
}

std::unique_ptr<input::Source> RnaAsDnaSource(std::unique_ptr<input::Source> source) {
    return std::make_unique<RnaAsDnaReader>(std::move(source));
}

void RnaAsDnaSink::Characters(const char* p, std::size_t n) {
    buffer_.resize(n);
    RnaAsDna(p, n, buffer_.data());
    next_.Characters(buffer_.data(), n);
}

}  // namespace records
