#include "analysis/kmer_hash.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "analysis/kmer_code.h"

namespace analysis {
namespace {

TEST(KmerHash, KeepsEveryCountThroughGrowth) {
    KmerHash hash;
    std::map<std::uint64_t, std::uint64_t> expected;
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t code = random() % 50000 * 0x9e3779b97f4a7c15ULL >> 2;  // 62 bits.
        hash.Add(code);
        ++expected[code];
    }
    hash.Add(0);  // The all-a word is a code like any other.
    ++expected[0];
    EXPECT_EQ(hash.Size(), expected.size());
    std::map<std::uint64_t, std::uint64_t> seen;
    hash.ForEach([&](std::uint64_t code, std::uint64_t count) { seen[code] = count; });
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(hash.Count(expected.begin()->first), expected.begin()->second);
    EXPECT_EQ(hash.Count(12345), 0u);
}

TEST(KmerHash, CountsPastThirtyTwoBits) {
    KmerHash hash;
    hash.Add(5, UINT32_MAX - 1);
    hash.Add(5);
    hash.Add(5, 10);
    hash.Add(5);
    EXPECT_EQ(hash.Count(5), std::uint64_t{UINT32_MAX} + 11);
    std::uint64_t visited = 0;
    hash.ForEach([&](std::uint64_t, std::uint64_t count) { visited = count; });
    EXPECT_EQ(visited, std::uint64_t{UINT32_MAX} + 11);
}

TEST(KmerCode, TextAndCodeRoundTrip) {
    EXPECT_EQ(KmerText(0, 3), "aaa");
    EXPECT_EQ(KmerText(0b00011011, 4), "acgt");
    EXPECT_EQ(KmerCode("ACgt"), 0b00011011u);
    EXPECT_EQ(KmerCode("acnt"), std::nullopt);
    EXPECT_EQ(KmerCode("acgu"), std::nullopt);
    EXPECT_EQ(KmerCode(std::string(32, 'a')), std::nullopt);
    const std::string longest = "tgcatgcatgcatgcatgcatgcatgcatgc";
    EXPECT_EQ(KmerText(*KmerCode(longest), 31), longest);
    EXPECT_EQ(KmerText(ReverseComplement(*KmerCode("aacgg"), 5), 5), "ccgtt");
}

}  // namespace
}  // namespace analysis
