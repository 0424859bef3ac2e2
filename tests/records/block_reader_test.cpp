#include "records/block_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/input/understated_source.h"

namespace {

// A look far ahead in a source that said it was short (it grew after it was opened) grows
// the buffer to hold what was asked for, keeping every byte in order.
TEST(BlockReader, GrowsPastTheSizeASourceSaid) {
    std::string bytes;
    for (int i = 0; bytes.size() < 3 * records::BlockReader::kCapacity; ++i)
        bytes += std::to_string(i) + ",";
    input_test::UnderstatedSource source(bytes, 5, false);
    records::BlockReader reader(source);
    std::string read;
    for (std::size_t ahead :
         {std::size_t{100}, std::size_t{300000}, std::size_t{1}, std::size_t{2} << 20}) {
        ASSERT_TRUE(reader.Ensure(ahead));
        const std::size_t held = static_cast<std::size_t>(reader.End() - reader.Current());
        EXPECT_GE(held, std::min(ahead, records::BlockReader::kCapacity / 2));
        EXPECT_EQ(reader.Tell(), static_cast<int64_t>(read.size()));
        read.append(reader.Current(), held / 2);
        reader.Advance(reader.Current() + held / 2);
    }
    while (reader.Ensure(1)) {
        read.append(reader.Current(), reader.End());
        reader.Advance(reader.End());
    }
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(read, bytes);
}

}  // namespace
