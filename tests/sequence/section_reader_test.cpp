// A sequence line's number has the value PositionNumber gives its token, whatever its length,
// on the reader's way from one line to the next as on its first line.
#include "sequence/section_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineNumbers {
    std::vector<int32_t> numbers;
    bool OnLine(int32_t number) {
        numbers.push_back(number);
        return true;
    }
    bool OnGroup() { return true; }
    const char* OnRun(const char* p, const char* end) {
        while (p < end && !char_class::IsBlank(*p)) ++p;
        return p;
    }
    static constexpr bool stopped = false;
};

TEST(SectionReader, LineNumbersOfAnyLengthKeepTheirValue) {
    const std::vector<std::string> numbers = {"1",          "61",
                                              "1234567",    "12345678",
                                              "123456789",  "999999999",
                                              "1000000000", "2147483646",
                                              "2147483647", "2147483648",
                                              "4294967357", "12345678901",
                                              "0000000061", "000000000000000000061"};
    std::string text;
    std::vector<int32_t> expected;
    for (const std::string& number : numbers) {
        text += "   " + number + " acgtacgtac gg\n";
        expected.push_back(PositionNumber::Of(number));
    }
    ByteStream stream;
    stream.View(text.data(), text.size());
    SectionReader reader;
    reader.Reset(&stream, true, SectionReader::State{});
    LineNumbers lines;
    reader.Scan(lines);
    EXPECT_EQ(lines.numbers, expected);
}

}  // namespace
