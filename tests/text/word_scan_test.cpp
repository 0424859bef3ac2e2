#include "text/word_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every byte value at every kind of place in a block (the first and last byte, either side of
// a 16-byte lane's end): it is a separator exactly when it is white space or the Ctrl-Z.
TEST(WordScan, SeparatorBitsMarkWhiteSpaceAndCtrlZOnly) {
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        const bool separator = word_scan::ClassOf(c) != word_scan::kTokenByte;
        EXPECT_EQ(separator, c == ' ' || (c >= '\t' && c <= '\r') || c == word_scan::kCtrlZ);
        for (const int at : {0, 1, 15, 16, 31, 32, 47, 48, 62, 63}) {
            std::string block(word_scan::kBlockBytes, 'a');
            block[at] = c;
            EXPECT_EQ(word_scan::SeparatorBits(block.data()),
                      separator ? std::uint64_t{1} << at : 0)
                << "byte " << value << " at " << at;
        }
        const std::string same(word_scan::kBlockBytes, c);
        EXPECT_EQ(word_scan::SeparatorBits(same.data()), separator ? ~std::uint64_t{0} : 0)
            << "byte " << value << " everywhere";
    }
}

}  // namespace
