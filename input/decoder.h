// One compressed format's decoder, fed its input in pieces of any size and asked for output
// into room of any size. Members, frames or streams that follow one another in the input are
// decoded as one stream, as the format's own tools do. No Qt; one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace input {

class Decoder {
  public:
    enum class Status {
        kMore,   // Call again, with more input or more room for output.
        kEnd,    // The input ended at the end of a complete stream; all output is written.
        kError,  // The input is corrupt; Error() says why.
    };

    virtual ~Decoder() = default;

    // Decodes from the front of `in` into the front of `out`, and moves both past what was
    // read and written. `last` says that no input follows `in`.
    virtual Status Decode(std::span<const char>& in, std::span<char>& out, bool last) = 0;
    // The format's name, to begin messages: "gzip".
    virtual const char* Format() const = 0;
    // Why the input is corrupt, in the library's words; empty while it is not.
    const std::string& Error() const { return error_; }

  protected:
    Status Fail(std::string reason) {
        error_ = std::move(reason);
        return Status::kError;
    }

  private:
    std::string error_;
};

// The longest magic that DecoderFor looks at.
constexpr std::size_t kMagicBytes = 6;

// The name of the compressed format whose magic begins `first_bytes` ("gzip", "zstd",
// "bzip2", "xz"), or null when they begin none (the input is then taken as it is).
const char* CompressionFormat(std::string_view first_bytes);

// A decoder for the format that CompressionFormat names; null when it names none.
std::unique_ptr<Decoder> DecoderFor(std::string_view first_bytes);

// The decoders of each format.
std::unique_ptr<Decoder> GzipDecoder();
std::unique_ptr<Decoder> ZstdDecoder();
std::unique_ptr<Decoder> Bzip2Decoder();
std::unique_ptr<Decoder> XzDecoder();

}  // namespace input
