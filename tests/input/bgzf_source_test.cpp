// BGZF decoded on many threads against the one-stream gzip decoder reading the same bytes
// through a pipe: the same bytes out, and the same reason for every fault, whatever the
// threads and wherever the jobs end.
#include "input/bgzf_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "input/decompressor.h"
#include "input/memory_source.h"
#include "tests/input/compressors.h"

namespace {

// Lines of random bases with line numbers: about four bytes in one once compressed, so that
// a few MB fill many jobs of the parallel decoder.
std::string Sample(std::size_t lines) {
    std::string text;
    std::uint32_t state = 99;
    for (std::size_t line = 0; line < lines; ++line) {
        text += std::to_string(line) + ' ';
        for (int i = 0; i < 60; ++i) {
            state = state * 1103515245 + 12345;
            text += "acgt"[(state >> 16) & 3];
        }
        text += '\n';
    }
    return text;
}

// The bytes of a memory input, read in order only: what the one-stream decoder gets.
class Pipe final : public input::Source {
  public:
    explicit Pipe(std::string bytes) : Source("x"), bytes_(std::move(bytes)) {}
    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        const std::size_t count = std::min(n, bytes_.size() - at_);
        std::memcpy(buffer, bytes_.data() + at_, count);
        at_ += count;
        return static_cast<std::ptrdiff_t>(count);
    }

  private:
    std::string bytes_;
    std::size_t at_ = 0;
};

struct Result {
    std::string bytes, error;
};

Result ReadAll(input::Source& source, std::size_t read_size) {
    Result result;
    std::string buffer(read_size, '\0');
    for (;;) {
        const std::ptrdiff_t got = source.Read(buffer.data(), buffer.size());
        if (got < 0) {
            result.error = source.Error();
            return result;
        }
        if (got == 0) return result;
        result.bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

Result OneStream(const std::string& compressed) {
    auto source = input::Decompressing(std::make_unique<Pipe>(compressed));
    return ReadAll(*source, 65536);
}

struct Case {
    const char* name;
    std::string compressed;
};

class BgzfAgainstOneStream : public testing::TestWithParam<Case> {};

TEST_P(BgzfAgainstOneStream, SameBytesAndSameFault) {
    const std::string& compressed = GetParam().compressed;
    const Result expected = OneStream(compressed);
    for (const int threads : {1, 2, 7}) {
        for (const std::size_t read_size : {std::size_t{1000}, std::size_t{1} << 20}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, reads of " +
                         std::to_string(read_size));
            auto source = input::BgzfDecompressing(input::MemorySource("x", compressed), threads);
            const Result result = ReadAll(*source, read_size);
            EXPECT_EQ(result.error, expected.error);
            EXPECT_TRUE(result.bytes == expected.bytes)
                << result.bytes.size() << " bytes, not " << expected.bytes.size();
        }
    }
}

const std::string kSample = Sample(150000);  // About 10 MB, 3 MB compressed: several jobs.
const std::string kBgzf = compressors::Bgzf(kSample);

std::string Damaged(std::string bytes, std::size_t at) {
    bytes[at] ^= 0x55;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BgzfAgainstOneStream,
    testing::Values(Case{"many_jobs", kBgzf}, Case{"empty", compressors::Bgzf("")},
                    Case{"plain_gzip_after_the_blocks",
                         kBgzf + compressors::Gzip("and a plain member\n") + kBgzf},
                    Case{"bytes_after_the_end", kBgzf + "not compressed"},
                    Case{"cut_in_a_late_block", kBgzf.substr(0, kBgzf.size() * 9 / 10)},
                    Case{"cut_in_a_block_header", kBgzf.substr(0, kBgzf.size() - 28 - 10)},
                    Case{"damaged_late_block", Damaged(kBgzf, kBgzf.size() * 3 / 4)}),
    [](const auto& info) { return std::string(info.param.name); });

// Wholly BGZF and seekable: read at any offset, from several threads at once, with its size.
TEST(Bgzf, IndexedInputIsReadAtAnyOffset) {
    auto source = input::Decompressing(input::MemorySource("x", kBgzf));
    ASSERT_TRUE(source->Seekable());
    EXPECT_EQ(source->Identity().size, static_cast<int64_t>(kSample.size()));
    EXPECT_TRUE(ReadAll(*source, 77777).bytes == kSample);
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            std::uint32_t state = 7 + t;
            std::string buffer(300000, '\0');
            for (int i = 0; i < 200; ++i) {
                state = state * 1103515245 + 12345;
                const std::size_t offset = state % (kSample.size() + 10);
                const std::size_t n = 1 + (state >> 8) % buffer.size();
                const std::ptrdiff_t got = source->ReadAt(buffer.data(), n, offset);
                const std::size_t want = offset >= kSample.size()
                                             ? 0
                                             : std::min(n, kSample.size() - offset);
                // A read may stop short at a run of members; it never gives other bytes.
                if (got < 0 || static_cast<std::size_t>(got) > want || (want > 0 && got == 0) ||
                    buffer.compare(0, got, kSample, offset, got) != 0)
                    ++wrong;
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong, 0);
    // Not BGZF throughout: read in order only, as the one-stream decoder reads it.
    for (const std::string& other :
         {kBgzf + compressors::Gzip("plain\n"), kBgzf.substr(0, kBgzf.size() / 2),
          kBgzf + "after"}) {
        auto streamed = input::Decompressing(input::MemorySource("x", other));
        EXPECT_FALSE(streamed->Seekable());
        EXPECT_EQ(ReadAll(*streamed, 65536).error, OneStream(other).error);
    }
}

// Small reads of two indexed inputs in turn on one thread, each source made again at times:
// the member a thread decoded last serves only the source it came from.
TEST(Bgzf, SmallReadsOfSourcesInTurnKeepTheirOwnBytes) {
    const std::string other_sample = Sample(4000).substr(100);
    const std::string other = compressors::Bgzf(other_sample);
    const std::string* samples[] = {&kSample, &other_sample};
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<input::Source> sources[] = {
            input::Decompressing(input::MemorySource("a", kBgzf)),
            input::Decompressing(input::MemorySource("b", other))};
        ASSERT_TRUE(sources[0]->Seekable() && sources[1]->Seekable());
        std::string read[2];
        for (std::size_t at = 0; at < std::max(kSample.size(), other_sample.size()); at += 997) {
            for (int s = 0; s < 2; ++s) {
                char buffer[997];
                const std::ptrdiff_t got = sources[s]->ReadAt(buffer, sizeof buffer, at);
                ASSERT_GE(got, 0);
                read[s].append(buffer, static_cast<std::size_t>(got));
            }
        }
        EXPECT_TRUE(read[0] == kSample) << round;
        EXPECT_TRUE(read[1] == other_sample) << round;
    }
}

TEST(Bgzf, TellsItsHeadFromPlainGzip) {
    EXPECT_TRUE(input::IsBgzfHead(compressors::Bgzf("x")));
    EXPECT_FALSE(input::IsBgzfHead(compressors::Gzip("x")));
    EXPECT_FALSE(input::IsBgzfHead(compressors::Bgzf("x").substr(0, 14)));
    // A seekable BGZF input is decoded whole however it is opened.
    auto source = input::Decompressing(input::MemorySource("x", kBgzf));
    EXPECT_TRUE(ReadAll(*source, 65536).bytes == kSample);
}

}  // namespace
