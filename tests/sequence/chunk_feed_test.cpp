// The chunks handed to the scanning threads tile the input from the stream's position to its
// end, in file order, each cut just after a cut byte, whatever the chunk size, the source
// (read at any offset or only in order) and the threads that take them.
#include "sequence/chunk_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "input/memory_source.h"
#include "sequence_files.h"

namespace {

// Memory read only in order, as a pipe is; or read at any offset but failing from `fail_at`.
// It tells the size `reported_size` (-1: unknown), which a file that grew since it was
// examined tells short.
class TestSource final : public input::Source {
  public:
    TestSource(std::string bytes, bool seekable, int64_t fail_at, int64_t reported_size)
        : Source("test"),
          bytes_(input::MemorySource("test", std::move(bytes))),
          seekable_(seekable),
          fail_at_(fail_at),
          reported_size_(reported_size) {}
    std::ptrdiff_t Read(char* buffer, std::size_t n) override { return bytes_->Read(buffer, n); }
    bool Seekable() const override { return seekable_; }
    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        // The range asked for decides, not the bytes that exist: with fail_at_ 2000, 100 bytes at
        // 1900 succeed and 100 bytes at 1901 fail. INT64_MAX turns the failure off. Read() ignores
        // the limit.
        if (offset + static_cast<int64_t>(n) > fail_at_) return -1;
        return bytes_->ReadAt(buffer, n, offset);
    }
    input::FileIdentity Identity() const override {
        input::FileIdentity identity{Name()};
        identity.size = reported_size_;
        return identity;
    }

  private:
    std::unique_ptr<input::Source> bytes_;
    const bool seekable_;
    const int64_t fail_at_;
    const int64_t reported_size_;
};

// The text is copied while the taking thread still has its Buffer, which ends with that thread's
// work. Afterwards the tests use `chunk` only for its index, offset and reaches_end.
struct Taken {
    ChunkFeed::Chunk chunk;
    std::string bytes;
};

// Every chunk of `content` from offset `begin`, taken by `threads` threads, in index order.
std::vector<Taken> TakeAll(const std::string& content, int64_t begin, bool seekable,
                           ChunkFeed::Cut cut, std::size_t chunk_bytes, int threads,
                           int64_t fail_at = INT64_MAX, bool* failed = nullptr,
                           int64_t reported_size = -1) {
    ByteStream stream;
    stream.Open(std::make_unique<TestSource>(content, seekable, fail_at, reported_size));
    // Read up to `begin`, so that the feed starts inside a buffered block, at Tell().
    for (int64_t i = 0; i < begin; ++i) stream.Get();
    // The feed works on `stream`, which is declared first and so outlives it.
    ChunkFeed feed(stream, cut, chunk_bytes);
    std::mutex mutex;
    std::vector<Taken> taken;
    // Run by every thread, each with a Buffer of its own. Next() is called outside the lock, so
    // the threads really compete for chunks; the mutex guards only `taken`.
    auto work = [&] {
        ChunkFeed::Buffer buffer;
        for (ChunkFeed::Chunk chunk; feed.Next(buffer, chunk);) {
            std::lock_guard lock(mutex);
            taken.push_back({chunk, std::string(chunk.bytes, chunk.size)});
        }
    };
    std::vector<std::thread> others;
    // Counts from 1 because the calling thread works too: 4 threads means 3 started here, and 1
    // means none.
    for (int i = 1; i < threads; ++i) others.emplace_back(work);
    work();
    // The threads use the feed, the mutex and `taken` by reference, so all must be done before
    // Finish() and before the results are read.
    for (std::thread& other : others) other.join();
    feed.Finish();
    if (failed != nullptr) *failed = stream.ReadFailed();
    // Threads append in whatever order they get the lock; sorting by index restores an order the
    // tests can check.
    std::sort(taken.begin(), taken.end(),
              [](const Taken& a, const Taken& b) { return a.chunk.index < b.chunk.index; });
    return taken;
}

// PrintTo lets GoogleTest show a failing case by its name instead of by its content. The name also
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct FeedCase {
    const char* name;
    std::string content;
    friend void PrintTo(const FeedCase& c, std::ostream* out) { *out << c.name; }
};

class ChunkFeedTiling : public testing::TestWithParam<FeedCase> {};

// Each input is run 256 times: 4 sources, 2 cuts, 2 beginnings, 8 chunk sizes and 2 thread counts.
// The expected tiling is worked out from the content alone, so the feed is not checked against
// itself.
TEST_P(ChunkFeedTiling, ChunksTileTheInputInOrderAndEndAtCuts) {
    const std::string& content = GetParam().content;
    const int64_t size = static_cast<int64_t>(content.size());
    // A source that tells its size, or one that tells it short, is still read to its end.
    for (const auto& [seekable, reported_size] :
         {std::pair{true, int64_t{-1}}, std::pair{true, size}, std::pair{true, size / 2},
          std::pair{false, int64_t{-1}}}) {
        for (const ChunkFeed::Cut cut :
             {ChunkFeed::Cut::kAfterBlank, ChunkFeed::Cut::kAfterLineFeed}) {
            // States the cut bytes independently of the feed. In a CR LF file a chunk may end
            // between the two bytes when cutting after blanks, but not when cutting after line
            // feeds.
            const auto is_cut = [cut](char c) {
                return cut == ChunkFeed::Cut::kAfterLineFeed
                           ? c == '\n'
                           : c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
                                 c == '\f';
            };
            for (const int64_t begin : {int64_t{0}, int64_t{5}}) {
                for (const std::size_t chunk_bytes : {1, 2, 3, 7, 64, 300, 1000, 1 << 20}) {
                    for (const int threads : {1, 4}) {
                        const std::string where =
                            std::string(seekable ? "at offsets" : "in order") + ", size " +
                            std::to_string(reported_size) + ", begin " + std::to_string(begin) +
                            ", chunks of " + std::to_string(chunk_bytes) + ", threads " +
                            std::to_string(threads) +
                            (cut == ChunkFeed::Cut::kAfterBlank ? ", blanks" : ", lines");
                        const std::vector<Taken> taken =
                            TakeAll(content, begin, seekable, cut, chunk_bytes, threads, INT64_MAX,
                                    nullptr, reported_size);
                        // Clamped because substr throws when the start lies past the end: for "ab"
                        // and begin 5 the start becomes 2 and the rest is empty.
                        const std::string rest =
                            content.substr(std::min<std::size_t>(begin, content.size()));
                        std::string joined;
                        int64_t offset =
                            std::min<int64_t>(begin, static_cast<int64_t>(content.size()));
                        for (std::size_t i = 0; i < taken.size(); ++i) {
                            const Taken& t = taken[i];
                            // After sorting, index equal to position means that no index is
                            // missing or given out twice.
                            ASSERT_EQ(t.chunk.index, i) << where;
                            // `offset` is the sum of the sizes so far, so a gap or an overlap
                            // between neighbours shows here.
                            ASSERT_EQ(t.chunk.offset, offset) << where;
                            // A chunk that stops at the end of the input needs no cut byte. With
                            // 3000 x's and begin 0, a non-empty chunk ending earlier would fail,
                            // so one chunk must hold all 3000.
                            const bool inside =
                                t.chunk.offset + static_cast<int64_t>(t.bytes.size()) <
                                static_cast<int64_t>(content.size());
                            // Checked one way only: a chunk that says it reaches the end must do
                            // so, but one that ends there need not say so.
                            if (t.chunk.reaches_end) {
                                ASSERT_EQ(t.chunk.offset + static_cast<int64_t>(t.bytes.size()),
                                          static_cast<int64_t>(content.size()))
                                    << where;
                            }
                            // Empty chunks are allowed when reading at offsets, and back() on an
                            // empty string is undefined.
                            if (inside && !t.bytes.empty()) {
                                ASSERT_TRUE(is_cut(t.bytes.back())) << where << ", chunk " << i;
                            }
                            if (!seekable) {
                                ASSERT_FALSE(t.bytes.empty()) << where;
                            }
                            joined += t.bytes;
                            offset += static_cast<int64_t>(t.bytes.size());
                        }
                        // Catches a lost tail and wrong bytes, which the offsets cannot show; it
                        // is also the only check that runs when no chunk came at all.
                        ASSERT_EQ(joined, rest) << where;
                    }
                }
            }
        }
    }
}

// The token of 2500 c's is longer than every chunk size here but the largest, so its cut lies
// beyond a chunk's nominal end. With only line feeds, every position is a possible cut under both
// rules.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ChunkFeedTiling,
    testing::Values(FeedCase{"genbank", test_files::GenBank(std::string(900, 'a') + "cgt")},
                    FeedCase{"crlf", test_files::GenBank(std::string(200, 'g'), 60, 10, "\r\n")},
                    FeedCase{"token_longer_than_chunks", "ORIGIN\n1 " + std::string(2500, 'c') +
                                                             " ttt\n" + std::string(700, 'a')},
                    FeedCase{"no_cut_at_all", std::string(3000, 'x')},
                    FeedCase{"only_cuts", std::string(400, '\n')}, FeedCase{"empty", ""},
                    FeedCase{"shorter_than_begin", "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

// The content has over 5000 bytes and reads fail past 2000, so the failure comes midway, with one
// thread or with six competing for chunks.
TEST(ChunkFeed, AFailedReadEndsTheChunksAndMarksTheStream) {
    const std::string content = test_files::GenBank(std::string(5000, 't'));
    for (const int threads : {1, 6}) {
        bool failed = false;
        const std::vector<Taken> taken =
            TakeAll(content, 0, true, ChunkFeed::Cut::kAfterLineFeed, 100, threads, 2000, &failed);
        EXPECT_TRUE(failed);
        // Every chunk taken came, in order, and none holds bytes past the failure.
        for (std::size_t i = 0; i < taken.size(); ++i) {
            // Even when threads stop at a failure, the chunks already taken must be numbered from
            // 0 without a gap.
            EXPECT_EQ(taken[i].chunk.index, i);
            // Only chunks with bytes are held to the limit; the offset of an empty one is not
            // checked.
            if (!taken[i].bytes.empty()) {
                EXPECT_LE(taken[i].chunk.offset + static_cast<int64_t>(taken[i].bytes.size()),
                          2000);
            }
        }
    }
}

}  // namespace
