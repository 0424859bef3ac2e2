// The decompressor against each format's reference encoder: exact round trips (members,
// frames and streams one after another), the reason of every corrupt or truncated input,
// and untouched pass-through of everything else.
#include "input/decompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "input/decoder.h"
#include "input/memory_source.h"
#include "tests/input/compressors.h"

namespace {

// Numbered lines of bases, as a sequence file has them, then every byte value: large enough
// to fill several of the decompressor's blocks.
std::string Sample(std::size_t lines = 40000) {
    std::string text = "LOCUS       SAMPLE\nORIGIN\n";
    // The fixed seed makes the text depend on `lines` alone, so a failing comparison can be
    // repeated with the same bytes.
    std::uint32_t state = 12345;
    for (std::size_t line = 0; line < lines; ++line) {
        text += std::to_string(line * 60 + 1);
        for (int group = 0; group < 6; ++group) {
            text += ' ';
            for (int i = 0; i < 10; ++i) {
                // The product wraps modulo 2^32 in unsigned arithmetic, which is well defined. The
                // base is picked from bits 16 and 17 because the low bits of such a generator
                // repeat quickly: the lowest one merely alternates.
                state = state * 1103515245 + 12345;
                text += "acgt"[(state >> 16) & 3];
            }
        }
        text += '\n';
    }
    // NUL, carriage return and the bytes from 0x80 up are among these, so a decoder that treated
    // its data as text would fail the comparison. The counter is an int because an unsigned char
    // could never reach 256 to end the loop.
    for (int byte = 0; byte < 256; ++byte) text += static_cast<char>(byte);
    return text;
}

// A pipe: read in order only, and in short pieces of at most `piece` bytes.
class PipeSource final : public input::Source {
  public:
    // `piece` must be at least 1: with 0, Read would return 0 at once and the caller would take
    // that for the end of the input.
    PipeSource(std::string bytes, std::size_t piece = 4096)
        : Source("pipe"), bytes_(std::move(bytes)), piece_(piece) {}
    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        // The position never passes the size, so the subtraction cannot wrap. Once everything is
        // handed out it gives 0, and the 0 returned is the end of the input.
        const std::size_t count = std::min({n, piece_, bytes_.size() - position_});
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return static_cast<std::ptrdiff_t>(count);
    }

  private:
    const std::string bytes_;
    const std::size_t piece_;
    std::size_t position_ = 0;
};

// A file whose reads fail after its first `good` bytes.
class FailingSource final : public input::Source {
  public:
    // `good` must not exceed the size of `bytes`, since Read limits its copy by `good` alone.
    FailingSource(std::string bytes, std::size_t good)
        : Source("failing"), bytes_(std::move(bytes)), good_(good) {}
    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        // The good bytes are delivered by earlier reads and the failure comes on a read of its
        // own, then again on each later one. With "acgt" and 2, the first read gives "ac" and the
        // next gives -1.
        if (position_ >= good_) {
            SetError("Input/output error");
            return -1;
        }
        const std::size_t count = std::min(n, good_ - position_);
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return static_cast<std::ptrdiff_t>(count);
    }

  private:
    const std::string bytes_;
    const std::size_t good_;
    std::size_t position_ = 0;
};

// A failure leaves `bytes` as filled so far, so a test can check both the reason and what came out
// before it.
struct ReadResult {
    std::string bytes;
    bool failed = false;
    std::string error;
};

// Reads until the source returns 0 (the end) or a negative count (a failure). `read_size` must be
// above zero, as an empty read returning 0 would pass for the end.
ReadResult ReadAll(input::Source& source, std::size_t read_size = 65536) {
    ReadResult result;
    std::vector<char> buffer(read_size);
    for (;;) {
        const std::ptrdiff_t got = source.Read(buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0) {
            result.failed = true;
            result.error = source.Error();
            break;
        }
        result.bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return result;
}

// The input here is seekable, unlike PipeSource, so wholly BGZF bytes come back as a source that
// is seekable too.
ReadResult Decompress(std::string bytes, std::size_t read_size = 65536) {
    auto source = input::Decompressing(input::MemorySource("x", std::move(bytes)));
    return ReadAll(*source, read_size);
}

// `label` names the test instance and has to be unique; `name` is what CompressionFormat returns
// and what the decoder's reasons begin with. BGZF is a series of gzip members, so it shares the
// name "gzip" and needs its own label.
struct Format {
    const char* label;
    const char* name;
    std::string (*compress)(std::string_view);
};

// clang-format off
const Format kFormats[] = {
    {"Gzip", "gzip", compressors::Gzip},
    {"Bgzf", "gzip", compressors::Bgzf},
    {"Zstd", "zstd", compressors::Zstd},
    {"Bzip2", "bzip2", compressors::Bzip2},
    {"Xz", "xz", compressors::Xz},
};
// clang-format on

class EachFormat : public testing::TestWithParam<Format> {};

TEST_P(EachFormat, RoundTripsExactlyWhateverTheReadSize) {
    const std::string sample = Sample();
    const std::string compressed = GetParam().compress(sample);
    EXPECT_STREQ(input::CompressionFormat(compressed), GetParam().name);
    // Sizes 1 and 7 make the decoder keep its place across very many calls. 3 << 20 is 3145728
    // bytes, more than the 2.94 million or so of the default sample, so the buffer has room for
    // the whole output.
    for (std::size_t read_size :
         {std::size_t{1}, std::size_t{7}, std::size_t{65536}, std::size_t{3} << 20}) {
        const ReadResult result = Decompress(compressed, read_size);
        EXPECT_FALSE(result.failed) << result.error;
        EXPECT_TRUE(result.bytes == sample) << "read size " << read_size;
    }
}

TEST_P(EachFormat, ConcatenatedPiecesComeOutAsOneStream) {
    const std::string a = Sample(3000), b = "second piece\n";
    // The empty piece adds nothing to the output but must not end it. For BGZF each piece closes
    // with the empty end marker, so markers stand in the middle of this input and decoding has to
    // go on past them.
    const ReadResult result = Decompress(GetParam().compress(a) + GetParam().compress("") +
                                         GetParam().compress(b) + GetParam().compress(a));
    EXPECT_FALSE(result.failed) << result.error;
    EXPECT_TRUE(result.bytes == a + b + a);
}

TEST_P(EachFormat, APipeIsDecompressedFromItsFirstByte) {
    const std::string sample = Sample(5000);
    // With pieces of 1 byte, and of 5 for xz with its six-byte magic, no single read shows the
    // whole magic, so the head has to be gathered over several reads before the format is known.
    for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{100000}}) {
        auto source =
            input::Decompressing(std::make_unique<PipeSource>(GetParam().compress(sample), piece));
        // This holds for BGZF as well, which is seekable when it is read from memory: an index
        // needs an input that can be read at any offset.
        EXPECT_FALSE(source->Seekable());
        const ReadResult result = ReadAll(*source);
        EXPECT_FALSE(result.failed) << result.error;
        EXPECT_TRUE(result.bytes == sample) << "pieces of " << piece;
    }
}

TEST_P(EachFormat, ATruncatedInputFailsAfterWhatItHeld) {
    const std::string sample = Sample(5000);
    const std::string compressed = GetParam().compress(sample);
    const std::string reason = std::string(GetParam().name) + ": unexpected end of file";
    // Six bytes is the length of the xz magic, the longest of these formats, so the input is still
    // recognised and not passed through as plain data. Dropping just the last byte checks that an
    // incomplete ending is a fault even when all the data before it could be decoded.
    for (std::size_t kept : {std::size_t{6}, compressed.size() / 2, compressed.size() - 1}) {
        const ReadResult result = Decompress(compressed.substr(0, kept));
        EXPECT_TRUE(result.failed) << "kept " << kept;
        EXPECT_EQ(result.error, reason) << "kept " << kept;
        // How much comes out before the fault depends on the format and the cut, so the output
        // need only be a prefix of the sample.
        EXPECT_TRUE(sample.starts_with(result.bytes));
    }
}

TEST_P(EachFormat, TheReadErrorOfTheInputIsTheReason) {
    const std::string compressed = GetParam().compress(Sample(5000));
    // The input breaks off halfway, which as a plain truncation would give "unexpected end of
    // file". The source's own error must win, and without the format's name before it.
    auto source =
        input::Decompressing(std::make_unique<FailingSource>(compressed, compressed.size() / 2));
    const ReadResult result = ReadAll(*source);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.error, "Input/output error");
}

TEST_P(EachFormat, ReaderMayStopEarly) {
    // The full sample spans several blocks, so most of the output is still unread when the source
    // is destroyed.
    auto source = input::Decompressing(input::MemorySource("x", GetParam().compress(Sample())));
    char buffer[100];
    EXPECT_EQ(source->Read(buffer, sizeof buffer), 100);
    source.reset();  // Must not wait for the rest to be decompressed, nor hang.
}

INSTANTIATE_TEST_SUITE_P(Decompressor, EachFormat, testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.label); });

// One damaged byte (or appended bytes) and the reason the decoder gives.
struct Damage {
    const char* name;
    std::string (*compress)(std::string_view);
    std::ptrdiff_t offset;  // Of the byte flipped, from the end when negative; 0: append.
    const char* reason;
};

// Some offsets follow from the formats. A gzip member ends with a four-byte CRC and a four-byte
// length, so -8 is the first byte of the CRC and -2 lies in the length; offset 2 is the method
// byte after the two magic bytes. The last byte of a zstd frame with a checksum belongs to that
// checksum.
const Damage kDamages[] = {
    {"GzipCrc", compressors::Gzip, -8, "gzip: invalid compressed data (crc error)"},
    {"GzipLength", compressors::Gzip, -2, "gzip: invalid compressed data (crc error)"},
    {"GzipMethod", compressors::Gzip, 2, "gzip: unknown compression method"},
    {"GzipGarbageAfter", compressors::Gzip, 0, "gzip: unexpected bytes after the compressed data"},
    {"ZstdChecksum", compressors::Zstd, -1, "zstd: restored data doesn't match checksum"},
    {"ZstdGarbageAfter", compressors::Zstd, 0, "zstd: unknown frame descriptor"},
    {"Bzip2Block", compressors::Bzip2, 100,
     "bzip2: compressed data is corrupt (data integrity error)"},
    {"Bzip2GarbageAfter", compressors::Bzip2, 0,
     "bzip2: unexpected bytes after the compressed data"},
    {"XzBlock", compressors::Xz, 100, "xz: compressed data is corrupt"},
    {"XzCheck", compressors::Xz, -40, "xz: compressed data is corrupt"},
    {"XzGarbageAfter", compressors::Xz, 0, "xz: compressed data is corrupt"},
};

class DamagedInput : public testing::TestWithParam<Damage> {};

TEST_P(DamagedInput, FailsWithTheDecodersReason) {
    const std::string sample = Sample(5000);
    std::string bytes = GetParam().compress(sample);
    const std::ptrdiff_t offset = GetParam().offset;
    // Zero stands for appending, so the first byte cannot be chosen for damage; changing it would
    // spoil the magic, and the input would no longer be recognised. A negative offset counts back
    // from the end: with 1000 bytes, -8 gives index 992. The XOR with a nonzero value is sure to
    // change the byte.
    if (offset == 0)
        bytes += "garbage after the end";
    else
        bytes[offset > 0 ? offset : bytes.size() + offset] ^= 0x55;
    const ReadResult result = Decompress(bytes);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.error, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Decompressor, DamagedInput, testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// Inputs that are not compressed, or only begin like a magic, come out byte for byte.
TEST(Decompressor, PassesEverythingElseThroughUntouched) {
    using namespace std::string_literals;
    // Several entries stop short of a full magic: one byte of gzip's two, three of zstd's four,
    // four of xz's six. "BZhx" has the right length for bzip2 but a letter where the block size
    // digit belongs. The xz literal is split because the 7 would otherwise be read as part of the
    // hex escape.
    const std::string inputs[] = {""s,
                                  "a"s,
                                  "\x1f"s,
                                  "BZh"s,
                                  "BZhx and more"s,
                                  "\xfd"
                                  "7zX"s,
                                  "\x28\xb5\x2f"s,
                                  "LOCUS       X\nORIGIN\n        1 acgt\n//\n"s,
                                  Sample(100)};
    for (const std::string& bytes : inputs) {
        EXPECT_EQ(input::CompressionFormat(bytes), nullptr);
        auto raw = input::MemorySource("plain.dna", bytes);
        // The address is noted before the move, which leaves `raw` null.
        const input::Source* const raw_address = raw.get();
        auto source = input::Decompressing(std::move(raw));
        EXPECT_EQ(source.get(), raw_address) << "a seekable input is handed on itself";
        // Looking at the head must not use it up: the same source, read in order afterwards, still
        // starts at its first byte.
        EXPECT_TRUE(ReadAll(*source, 3).bytes == bytes);

        // A pipe's head can be seen only by consuming it, so those bytes have to be given out
        // again ahead of the rest. Reads of 2 below are shorter than the longest magic, so a kept
        // head may have to last over several of them.
        auto pipe = input::Decompressing(std::make_unique<PipeSource>(bytes, 1));
        EXPECT_FALSE(pipe->Seekable());
        EXPECT_EQ(pipe->Name(), "pipe");
        EXPECT_TRUE(ReadAll(*pipe, 2).bytes == bytes);
    }
}

TEST(Decompressor, APipesReadErrorAtTheStartIsKept) {
    // The failure comes after two bytes, while the head is still being gathered. It has to be held
    // back until "ac" has been delivered.
    auto source = input::Decompressing(std::make_unique<FailingSource>("acgt", 2));
    const ReadResult result = ReadAll(*source);
    EXPECT_EQ(result.bytes, "ac");
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.error, "Input/output error");
}

TEST(Decompressor, KeepsTheNameAndIdentityWithTheSizeUnknown) {
    auto raw = input::MemorySource("reads.fa.gz", compressors::Gzip("acgt"));
    input::FileIdentity expected = raw->Identity();
    // Plain gzip has no index from which the decompressed size could be told, so the size becomes
    // -1 while the rest of the identity stays that of the compressed input.
    expected.size = -1;
    auto source = input::Decompressing(std::move(raw));
    EXPECT_EQ(source->Name(), "reads.fa.gz");
    EXPECT_FALSE(source->Seekable());
    EXPECT_EQ(source->Identity(), expected);
    // CurrentIdentity has to hide the size in the same way, or comparing it with Identity would
    // show a change in an input that did not change.
    EXPECT_EQ(source->CurrentIdentity(), expected);
    EXPECT_EQ(ReadAll(*source).bytes, "acgt");
}

}  // namespace
