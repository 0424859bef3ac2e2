#include "input/byte_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "input/file_source.h"
#include "tests/input/understated_source.h"

namespace {

// Offsets past 2 GiB and 4 GiB work: a sparse file costs no disk and no reading time.
TEST(ByteStream, PositionsPastFourGibibytes) {
    const std::string path = (std::filesystem::path(testing::TempDir()) /
                              ("quorvel-sparse-" + std::to_string(::getpid()) + ".dna"))
                                 .string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
    constexpr int64_t kFar = (int64_t{4} << 30) + (int64_t{1} << 29) + 7;
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(kFar);
        file << "acgt\n";
    }
    ByteStream stream;
    ASSERT_TRUE(stream.Open(input::OpenFile(path).source));
    EXPECT_EQ(stream.Identity().size, kFar + 5);
    stream.Seek(kFar - 1);
    EXPECT_EQ(stream.Get(), 0);
    EXPECT_EQ(stream.Tell(), kFar);
    EXPECT_EQ(stream.Get(), 'a');
    stream.SkipLine();
    EXPECT_EQ(stream.Tell(), kFar + 5);
    EXPECT_EQ(stream.Get(), -1);
    stream.Close();
    std::filesystem::remove(path);
}

// A source that says it is shorter than it is (it grew after it was opened) is still read
// whole, forwards and backwards, through the small buffer its size asked for.
TEST(ByteStream, ReadsPastTheSizeASourceSaid) {
    std::string bytes;
    for (int i = 0; bytes.size() < 200000; ++i) bytes += "line " + std::to_string(i) + "\n";
    for (const bool seekable : {true, false}) {
        ByteStream stream;
        ASSERT_TRUE(
            stream.Open(std::make_unique<input_test::UnderstatedSource>(bytes, 3, seekable)));
        std::string read;
        for (int c; (c = stream.Get()) != -1;) read.push_back(static_cast<char>(c));
        EXPECT_EQ(read, bytes) << seekable;
        EXPECT_FALSE(stream.ReadFailed());
        if (!seekable) continue;
        const int64_t last = static_cast<int64_t>(bytes.size()) - 1;
        EXPECT_EQ(stream.FindLast('\n', 0, last),
                  static_cast<int64_t>(bytes.rfind('\n', last - 1)));
    }
}

}  // namespace
