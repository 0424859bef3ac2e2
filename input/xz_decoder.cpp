// xz through liblzma, which decodes concatenated streams and their padding itself and checks
// each block's integrity check.
#include <lzma.h>

#include <cstdint>

#include "input/decoder.h"

namespace input {
namespace {

const char* Reason(lzma_ret code) {
    switch (code) {
        case LZMA_DATA_ERROR:
            return "compressed data is corrupt";
        case LZMA_FORMAT_ERROR:
            return "file format not recognized";
        case LZMA_OPTIONS_ERROR:
            return "unsupported options";
        case LZMA_MEM_ERROR:
            return "cannot allocate memory";
        case LZMA_MEMLIMIT_ERROR:
            return "memory usage limit reached";
        default:
            return "internal error of the decoder";
    }
}

class Xz final : public Decoder {
  public:
    Xz() : init_code_(lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED)) {}
    ~Xz() override { lzma_end(&stream_); }

    Status Decode(std::span<const char>& in, std::span<char>& out, bool last) override {
        if (init_code_ != LZMA_OK) return Fail(Reason(init_code_));
        stream_.next_in = reinterpret_cast<const std::uint8_t*>(in.data());
        stream_.avail_in = in.size();
        stream_.next_out = reinterpret_cast<std::uint8_t*>(out.data());
        stream_.avail_out = out.size();
        // Only when told that the input is finished does the decoder know that no further
        // stream follows.
        const lzma_ret code = lzma_code(&stream_, last ? LZMA_FINISH : LZMA_RUN);
        in = in.subspan(in.size() - stream_.avail_in);
        out = out.subspan(out.size() - stream_.avail_out);
        if (code == LZMA_STREAM_END) return Status::kEnd;
        // LZMA_BUF_ERROR: no progress was possible; the caller sees that and knows why.
        if (code == LZMA_OK || code == LZMA_BUF_ERROR) return Status::kMore;
        return Fail(Reason(code));
    }
    const char* Format() const override { return "xz"; }

  private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
    const lzma_ret init_code_;
};

}  // namespace

std::unique_ptr<Decoder> XzDecoder() { return std::make_unique<Xz>(); }

}  // namespace input
