// Compressed fixtures made in memory by each format's reference library (zlib for gzip, so
// that the decoder is checked against an encoder other than its own), for the tests and the
// fuzz target of the decompressor.
#pragma once

#include <string>
#include <string_view>

namespace compressors {

// One gzip member.
std::string Gzip(std::string_view bytes);
// BGZF: members of at most 64 KiB of input, each with its "BC" extra field giving the
// member's size, and the empty member that marks the end.
std::string Bgzf(std::string_view bytes);
// One zstd frame with a content checksum.
std::string Zstd(std::string_view bytes);
// One bzip2 stream.
std::string Bzip2(std::string_view bytes);
// One xz stream with a CRC64 check.
std::string Xz(std::string_view bytes);

}  // namespace compressors
