// Feeds arbitrary bytes to the decompressor from memory. Whatever they are, nothing may crash
// or hang, a failure must come with a reason that names the format, and bytes that are not
// compressed must come out exactly as they went in. Then the bytes go through one format's
// reference encoder and must come back exactly, and any strict prefix of that one member,
// frame or stream must fail as truncated after handing out only bytes of the original.
//
// Input: byte 0 picks the read size (bits 0-2), the encoder (bits 3-5) and where the encoded
// bytes are cut (bits 6-7 with byte 1, in 1024ths of their length); the rest is the data.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "input/decoder.h"
#include "input/decompressor.h"
#include "input/memory_source.h"
#include "tests/input/compressors.h"

namespace {

// Stops reading a stream that expands without end (a few bytes of zstd can claim gigabytes),
// after at most 65536 reads, so that tiny reads stay quick too; never before `needed` bytes,
// which plain bytes and round trips must reach.
constexpr std::size_t kOutputCap = std::size_t{32} << 20;

std::size_t OutputCap(std::size_t needed, std::size_t read_size) {
    return std::max(needed, std::min(kOutputCap, read_size << 16));
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

struct Outcome {
    std::string bytes;
    bool failed = false;
    std::string error;
};

Outcome Read(std::string bytes, std::size_t read_size, std::size_t needed) {
    const std::size_t cap = OutputCap(needed, read_size);
    auto source = input::Decompressing(input::MemorySource("fuzz", std::move(bytes)));
    Outcome outcome;
    // Exactly the read's size, so that a write past it is caught; left uncleared, since
    // clearing a buffer of up to 1 MiB costs more than reading a short input.
    const std::unique_ptr<char[]> buffer(new char[read_size]);
    while (outcome.bytes.size() < cap) {
        const std::ptrdiff_t got = source->Read(buffer.get(), read_size);
        Check(got >= -1 && got <= static_cast<std::ptrdiff_t>(read_size), "a read's count");
        if (got == 0) {
            Check(source->Read(buffer.get(), read_size) == 0, "the end stays the end");
            break;
        }
        if (got < 0) {
            outcome.failed = true;
            outcome.error = source->Error();
            Check(source->Read(buffer.get(), read_size) == -1, "a failure stays a failure");
            break;
        }
        outcome.bytes.append(buffer.get(), static_cast<std::size_t>(got));
    }
    return outcome;
}

using Encoder = std::string (*)(std::string_view);
constexpr Encoder kEncoders[] = {compressors::Gzip, compressors::Zstd, compressors::Bzip2,
                                 compressors::Xz, compressors::Bgzf};
constexpr std::size_t kReadSizes[] = {1, 2, 3, 7, 64, 4096, 65536, 1 << 20};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t read_size = kReadSizes[data[0] & 7];
    const std::size_t encoder = (data[0] >> 3) & 7;
    const std::size_t cut_choice = (std::size_t{data[0]} >> 6) << 8 | data[1];
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    const char* format = input::CompressionFormat(bytes);
    const Outcome outcome = Read(bytes, read_size, bytes.size());
    if (format == nullptr) {
        Check(!outcome.failed && outcome.bytes == bytes, "plain bytes pass through unchanged");
    } else if (outcome.failed) {
        Check(outcome.error.starts_with(std::string(format) + ": "), "the reason names the format");
    }

    if (encoder >= std::size(kEncoders)) return 0;
    const std::string encoded = kEncoders[encoder](bytes);
    const Outcome round_trip = Read(encoded, read_size, bytes.size());
    Check(!round_trip.failed && round_trip.bytes == bytes, "encoded bytes come back exactly");

    // BGZF ends in members that are complete on their own: only single pieces are cut.
    if (kEncoders[encoder] == compressors::Bgzf) return 0;
    const std::size_t kept = encoded.size() * cut_choice / 1024;
    if (kept < input::kMagicBytes) return 0;  // Too short to tell the format: plain bytes.
    const Outcome cut = Read(encoded.substr(0, kept), read_size, bytes.size());
    Check(cut.failed && cut.error.ends_with(": unexpected end of file"), "a cut input fails");
    Check(std::string_view(bytes).starts_with(cut.bytes), "a cut input gives only true bytes");
    return 0;
}
