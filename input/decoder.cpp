/*
 * Recognises a compressed input by its first bytes and makes the decoder for it. One table ties
 * each format's name to its test and its factory, and both public functions search it through
 * FormatOf, so the name reported and the decoder made agree.
 */
#include "input/decoder.h"

#include <cstring>

namespace input {
namespace {

using namespace std::string_view_literals;

bool StartsWith(std::string_view bytes, std::string_view magic) {
    // substr cuts the count to what is there, so input shorter than the magic compares unequal.
    return bytes.substr(0, magic.size()) == magic;
}

bool IsGzip(std::string_view bytes) { return StartsWith(bytes, "\x1f\x8b"sv); }

// A zstd frame, or a skippable frame (magic 0x184D2A50 to 0x184D2A5F, little-endian).
bool IsZstd(std::string_view bytes) {
    // The size test must precede bytes[0] and substr(1), which need a first byte.
    return StartsWith(bytes, "\x28\xb5\x2f\xfd"sv) ||
           (bytes.size() >= 4 && (static_cast<unsigned char>(bytes[0]) & 0xf0) == 0x50 &&
            StartsWith(bytes.substr(1), "\x2a\x4d\x18"sv));
}

// "BZh" and the block size, '1' to '9'.
bool IsBzip2(std::string_view bytes) {
    return StartsWith(bytes, "BZh"sv) && bytes.size() >= 4 && bytes[3] >= '1' && bytes[3] <= '9';
}

bool IsXz(std::string_view bytes) {
    // The literal is split because a 7 right after \xfd would join the hex escape; sv keeps the
    // final zero byte in the length.
    return StartsWith(bytes,
                      "\xfd"
                      "7zXZ\0"sv);
}

struct Format {
    const char* name;
    bool (*matches)(std::string_view first_bytes);
    std::unique_ptr<Decoder> (*make)();
};

constexpr Format kFormats[] = {
    {"gzip", IsGzip, GzipDecoder},
    {"zstd", IsZstd, ZstdDecoder},
    {"bzip2", IsBzip2, Bzip2Decoder},
    {"xz", IsXz, XzDecoder},
};

const Format* FormatOf(std::string_view first_bytes) {
    for (const Format& format : kFormats)
        if (format.matches(first_bytes)) return &format;
    return nullptr;
}

}  // namespace

const char* CompressionFormat(std::string_view first_bytes) {
    const Format* format = FormatOf(first_bytes);
    return format != nullptr ? format->name : nullptr;
}

std::unique_ptr<Decoder> DecoderFor(std::string_view first_bytes) {
    const Format* format = FormatOf(first_bytes);
    return format != nullptr ? format->make() : nullptr;
}

}  // namespace input
