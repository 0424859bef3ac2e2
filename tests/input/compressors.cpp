#include "tests/input/compressors.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace compressors {
namespace {

void Check(bool condition) {
    if (!condition) std::abort();  // A fixture that cannot be made is a broken test.
}

// One gzip member of `bytes`; with `bgzf`, the member carries BGZF's "BC" extra field.
std::string GzipMember(std::string_view bytes, bool bgzf) {
    z_stream stream{};
    Check(deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK);
    unsigned char extra[6] = {'B', 'C', 2, 0, 0, 0};  // BSIZE is filled in below.
    gz_header header{};
    if (bgzf) {
        header.extra = extra;
        header.extra_len = sizeof extra;
        Check(deflateSetHeader(&stream, &header) == Z_OK);
    }
    std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    Check(deflate(&stream, Z_FINISH) == Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (bgzf) {
        // BSIZE: the member's size less one, at offset 16 (after the 12 header bytes and the
        // subfield's own four).
        const std::size_t size_less_one = out.size() - 1;
        out[16] = static_cast<char>(size_less_one & 0xff);
        out[17] = static_cast<char>(size_less_one >> 8);
    }
    return out;
}

}  // namespace

std::string Gzip(std::string_view bytes) { return GzipMember(bytes, false); }

std::string Bgzf(std::string_view bytes) {
    constexpr std::size_t kBlock = 0xff00;  // As BGZF writers do: every member under 64 KiB.
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += kBlock)
        out += GzipMember(bytes.substr(at, kBlock), true);
    return out + GzipMember({}, true);
}

std::string Zstd(std::string_view bytes) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    Check(context != nullptr);
    Check(!ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1)));
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    const std::size_t size =
        ZSTD_compress2(context, out.data(), out.size(), bytes.data(), bytes.size());
    ZSTD_freeCCtx(context);
    Check(!ZSTD_isError(size));
    out.resize(size);
    return out;
}

std::string Bzip2(std::string_view bytes) {
    // The documented bound: 1% more than the input, and 600 bytes.
    unsigned int size = static_cast<unsigned int>(bytes.size() + bytes.size() / 100 + 600);
    std::string out(size, '\0');
    Check(BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(bytes.data()),
                                   static_cast<unsigned int>(bytes.size()), 1, 0, 0) == BZ_OK);
    out.resize(size);
    return out;
}

std::string Xz(std::string_view bytes) {
    std::string out(lzma_stream_buffer_bound(bytes.size()), '\0');
    std::size_t size = 0;
    Check(lzma_easy_buffer_encode(0, LZMA_CHECK_CRC64, nullptr,
                                  reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                  reinterpret_cast<std::uint8_t*>(out.data()), &size,
                                  out.size()) == LZMA_OK);
    out.resize(size);
    return out;
}

}  // namespace compressors
