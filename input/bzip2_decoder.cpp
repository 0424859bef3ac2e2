// bzip2 through libbz2. Streams follow one another (as pbzip2 and appending write them);
// libbz2 decodes one, so a new one is begun at each stream's end.
#include <bzlib.h>

#include <algorithm>
#include <climits>

#include "input/decoder.h"

namespace input {
namespace {

const char* Reason(int code) {
    switch (code) {
        case BZ_DATA_ERROR:
            return "compressed data is corrupt (data integrity error)";
        case BZ_DATA_ERROR_MAGIC:
            return "unexpected bytes after the compressed data";
        case BZ_MEM_ERROR:
            return "cannot allocate memory";
        default:
            return "internal error of the decoder";
    }
}

// libbz2 counts room in unsigned int. What exceeds that stays in the caller's span for a later
// call.
unsigned int Clamp(std::size_t n) {
    return static_cast<unsigned int>(std::min<std::size_t>(n, UINT_MAX));
}

class Bzip2 final : public Decoder {
  public:
    Bzip2() { StartStream(); }
    ~Bzip2() override { BZ2_bzDecompressEnd(&stream_); }

    Status Decode(std::span<const char>& in, std::span<char>& out, bool last) override {
        for (;;) {
            if (between_streams_) {
                // Without input it is still open whether another stream follows, unless this was
                // the last. A stream cut short never gets here: it gives kMore with no progress,
                // which the caller has to notice.
                if (in.empty()) return last ? Status::kEnd : Status::kMore;
                // Must come before StartStream, which clears stream_ and would lose the finished
                // stream's memory.
                BZ2_bzDecompressEnd(&stream_);
                StartStream();
            }
            // The constructor and StartStream return no status, so a failed start is kept and
            // reported here.
            if (init_code_ != BZ_OK) return Fail(Reason(init_code_));
            stream_.next_in = const_cast<char*>(in.data());
            stream_.avail_in = Clamp(in.size());
            stream_.next_out = out.data();
            stream_.avail_out = Clamp(out.size());
            const int code = BZ2_bzDecompress(&stream_);
            in = in.subspan(static_cast<std::size_t>(stream_.next_in - in.data()));
            // Both spans move before the code is examined, so output written along with a stream's
            // end is counted. If 7 of 10 input bytes were used, the other 3 begin the next stream
            // on the next turn of the loop.
            out = out.subspan(static_cast<std::size_t>(stream_.next_out - out.data()));
            if (code == BZ_STREAM_END) {
                between_streams_ = true;
                continue;
            }
            if (code != BZ_OK) return Fail(Reason(code));
            return Status::kMore;
        }
    }
    const char* Format() const override { return "bzip2"; }

  private:
    void StartStream() {
        // The cleared structure has null allocators, which makes libbz2 use malloc and free.
        stream_ = bz_stream{};
        init_code_ = BZ2_bzDecompressInit(&stream_, 0, 0);
        between_streams_ = false;
    }

    bz_stream stream_;
    int init_code_ = BZ_OK;
    bool between_streams_ = false;  // The last stream ended; another may follow.
};

}  // namespace

std::unique_ptr<Decoder> Bzip2Decoder() { return std::make_unique<Bzip2>(); }

}  // namespace input
