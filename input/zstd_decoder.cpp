// zstd through libzstd's streaming decoder, which runs frame after frame (skippable frames
// included) and checks each frame's checksum when it has one.
#include <zstd.h>

#include <cctype>

#include "input/decoder.h"

namespace input {
namespace {

class Zstd final : public Decoder {
  public:
    Zstd() : context_(ZSTD_createDCtx()) {}
    ~Zstd() override { ZSTD_freeDCtx(context_); }

    Status Decode(std::span<const char>& in, std::span<char>& out, bool last) override {
        if (context_ == nullptr) return Fail("cannot allocate memory");
        ZSTD_inBuffer source{in.data(), in.size(), 0};
        ZSTD_outBuffer target{out.data(), out.size(), 0};
        const std::size_t hint = ZSTD_decompressStream(context_, &target, &source);
        in = in.subspan(source.pos);
        out = out.subspan(target.pos);
        if (ZSTD_isError(hint)) {
            std::string reason = ZSTD_getErrorName(hint);
            if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(reason[0]));
            return Fail(reason);
        }
        // A call that read and wrote nothing says nothing new about where the frame stands.
        if (source.pos > 0 || target.pos > 0) frame_complete_ = hint == 0;
        return last && in.empty() && frame_complete_ ? Status::kEnd : Status::kMore;
    }
    const char* Format() const override { return "zstd"; }

  private:
    ZSTD_DCtx* const context_;
    bool frame_complete_ = false;  // The last frame read is decoded and flushed whole.
};

}  // namespace

std::unique_ptr<Decoder> ZstdDecoder() { return std::make_unique<Zstd>(); }

}  // namespace input
