// gzip through ISA-L's inflate, which decodes deflate two to three times as fast as zlib.
// Members follow one another (as gzip writes on appending, and BGZF writes blocks); ISA-L
// checks each member's CRC and length.
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "input/decoder.h"

namespace input {
namespace {

const char* Reason(int code) {
    switch (code) {
        case ISAL_INVALID_BLOCK:
        case ISAL_INVALID_SYMBOL:
        case ISAL_INVALID_LOOKBACK:
            return "invalid compressed data (format violated)";
        case ISAL_INVALID_WRAPPER:
            return "invalid gzip header";
        case ISAL_UNSUPPORTED_METHOD:
            return "unknown compression method";
        case ISAL_INCORRECT_CHECKSUM:
            return "invalid compressed data (crc error)";
        default:
            return "invalid compressed data";
    }
}

std::uint32_t Clamp(std::size_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

class Gzip final : public Decoder {
  public:
    Gzip() { StartMember(); }

    Status Decode(std::span<const char>& in, std::span<char>& out, bool last) override {
        for (;;) {
            if (between_members_) {
                if (in.empty()) return last ? Status::kEnd : Status::kMore;
                if (in[0] != '\x1f') return Fail("unexpected bytes after the compressed data");
                StartMember();
            }
            state_.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(in.data()));
            state_.avail_in = Clamp(in.size());
            state_.next_out = reinterpret_cast<std::uint8_t*>(out.data());
            state_.avail_out = Clamp(out.size());
            const int code = isal_inflate(&state_);
            in = in.subspan(reinterpret_cast<const char*>(state_.next_in) - in.data());
            out = out.subspan(reinterpret_cast<char*>(state_.next_out) - out.data());
            if (code < 0) return Fail(Reason(code));
            if (state_.block_state != ISAL_BLOCK_FINISH) return Status::kMore;
            between_members_ = true;
        }
    }
    const char* Format() const override { return "gzip"; }

  private:
    void StartMember() {
        isal_inflate_init(&state_);
        state_.crc_flag = ISAL_GZIP;
        between_members_ = false;
    }

    inflate_state state_;
    bool between_members_ = false;  // The last member ended; another may follow.
};

}  // namespace

std::unique_ptr<Decoder> GzipDecoder() { return std::make_unique<Gzip>(); }

}  // namespace input
