// The 32-byte count of a usual sequence line against the byte path and against the filter's
// token rules: lines of many lengths with an odd byte at each position, placed at every
// alignment and ending at the end of their buffer.
#include "records/group_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "records/sequence_filters.h"

namespace {

// Turns the 32-byte path on or off for one scope.
class VectorisedPath {
  public:
    explicit VectorisedPath(bool on) : was_(records::GroupLineVectorised()) {
        records::SetGroupLineVectorised(on);
    }
    ~VectorisedPath() { records::SetGroupLineVectorised(was_); }

  private:
    const bool was_;
};

// A line of the usual layout whose groups hold `length` bytes, blanks between them.
std::string UsualLine(std::mt19937& random, size_t length) {
    std::string line = std::string(1 + random() % 8, ' ') + std::to_string(1 + random() % 99999);
    line += ' ';
    for (size_t i = 0; i < length; ++i)
        line += i % 11 == 10 ? ' ' : "acgtnACGTNrykm"[random() % 14];
    return line + "\n";
}

struct Result {
    bool usual = false;
    records::LetterCounts counts;
};

// The filter's counts of `line` at `offset` in a buffer that ends where it does, and the
// direct count when the line opens like a usual one.
void CountAt(const std::string& line, size_t offset, size_t groups, records::GroupFilter& filter,
             Result& result) {
    const auto buffer = std::make_unique<char[]>(offset + line.size());
    char* const p = buffer.get() + offset;
    std::copy(line.begin(), line.end(), p);
    filter.Count(p, p + line.size());
    result.usual = records::CountUsualGroups(p, p + groups, p + line.size(), result.counts);
}

TEST(GroupLine, VectorPathCountsAsTheBytePathAndTheTokenRules) {
    if (!records::GroupLineVectorised()) GTEST_SKIP() << "no 32-byte path on this processor";
    std::mt19937 random(23);
    const char odd_bytes[] = {'\0', '7', '-',    '\x1a', '\t', '\r',
                              '\n', '{', '\x7f', '\xff', 'N',  ' '};
    for (const size_t length : {0, 1, 2, 20, 30, 31, 32, 33, 34, 63, 64, 65, 66, 97, 130}) {
        const std::string usual = UsualLine(random, length);
        const size_t groups =
            usual.find_first_not_of(' ', usual.find(' ', usual.find_first_not_of(' ')));
        for (size_t at = 0; at + 1 < usual.size(); ++at) {
            for (const char odd : odd_bytes) {
                std::string line = usual;
                line[at] = odd;
                records::GroupFilter plain;
                plain.Run(line.data(), line.data() + line.size(), [](const char*, size_t) {});
                for (size_t offset = 0; offset < 32; ++offset) {
                    records::GroupFilter fast, bytes;
                    Result fast_result, bytes_result;
                    {
                        const VectorisedPath on(true);
                        CountAt(line, offset, groups, fast, fast_result);
                    }
                    {
                        const VectorisedPath off(false);
                        CountAt(line, offset, groups, bytes, bytes_result);
                    }
                    const std::string where =
                        "line " + testing::PrintToString(line) + " at " + std::to_string(offset);
                    ASSERT_EQ(fast_result.usual, bytes_result.usual) << where;
                    ASSERT_EQ(fast_result.counts.bases, bytes_result.counts.bases) << where;
                    ASSERT_EQ(fast_result.counts.n, bytes_result.counts.n) << where;
                    ASSERT_EQ(fast_result.counts.letters, bytes_result.counts.letters) << where;
                    ASSERT_EQ(fast_result.counts.other_bytes, bytes_result.counts.other_bytes)
                        << where;
                    ASSERT_EQ(fast_result.counts.digits, bytes_result.counts.digits) << where;
                    for (const records::GroupFilter* filter : {&fast, &bytes}) {
                        ASSERT_EQ(filter->characters(), plain.characters()) << where;
                        ASSERT_EQ(filter->skipped(), plain.skipped()) << where;
                        ASSERT_EQ(filter->bases(), plain.bases()) << where;
                        ASSERT_EQ(filter->expects_group(), plain.expects_group()) << where;
                    }
                }
            }
        }
    }
}

}  // namespace
