#include "input/byte_stream.h"
#include "input/file_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
