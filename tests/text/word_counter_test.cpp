/*
 * Checks a word counter's memory bound, its joining of partial counts and the cap on a count.
 * Words go in through CountWord, which packs each into a Token, and come out through Find or as
 * ranking tuples. The tuples carry bucket and first-occurrence order as well as word and count, so
 * comparing two rankings also compares how ties are broken.
 */
#include "text/word_counter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "text/token.h"

namespace {

// Needs a non-empty word that starts with a lowercase letter; buckets then run from 0 to 25, so a
// tie is easy to work out by hand.
std::uint16_t FirstLetterBucket(std::string_view word) {
    return static_cast<std::uint16_t>(word[0] - 'a');
}

void CountWord(WordCounter& counter, std::string_view word) {
    const Token token(word);
    counter.Count(token.words(), token.size());
}

// The word of `n` in base 26, `letters` letters long.
std::string NumberedWord(std::size_t n, int letters) {
    // Fills from the last letter: 27 in four letters gives "aabb". Words stay distinct only while
    // n is below 26^letters, which is 456976 for four.
    std::string word(letters, 'a');
    for (int i = letters - 1; i >= 0; --i, n /= 26) word[i] = static_cast<char>('a' + n % 26);
    return word;
}

using Ranking = std::vector<std::tuple<std::string, std::int32_t, std::uint16_t, std::uint32_t>>;

Ranking RankingOf(WordCounter& counter, std::size_t limit = 1000) {
    Ranking ranking;
    for (const WordCounter::Entry& entry : counter.Ranked(limit))
        ranking.emplace_back(std::string(entry.word()), entry.app, entry.bucket, entry.order);
    return ranking;
}

TEST(WordCounter, DistinctWordsCostTwiceTheirBytesAndSixteenEachAtMost) {
    // Letters and distinct words: 196,609 words are just past three quarters of 2^18 slots,
    // where a table that grew early would take twice the slots.
    const std::vector<std::pair<int, std::size_t>> cases = {
        {4, 456976}, {4, 196609}, {5, 300000}, {8, 300000}, {20, 300000}};
    for (const auto& [letters, distinct] : cases) {
        WordCounter counter(FirstLetterBucket);
        for (std::size_t n = 0; n < distinct; ++n) CountWord(counter, NumberedWord(n, letters));
        ASSERT_EQ(counter.size(), distinct);
        EXPECT_LE(counter.MemoryBytes(), distinct * (2 * letters + 16))
            << distinct << " words of " << letters << " letters";
        // Every word is still there after all the growing.
        for (const std::size_t n : {std::size_t{0}, distinct / 3, distinct - 1}) {
            const std::int32_t* count = counter.Find(NumberedWord(n, letters));
            ASSERT_NE(count, nullptr);
            EXPECT_EQ(*count, 1);
        }
        // One more 'a' than word 0, so a lookup that ignored length could match wrongly.
        EXPECT_EQ(counter.Find(NumberedWord(0, letters + 1)), nullptr);
    }
}

TEST(WordCounter, AppendingCountsAsOneTextInOrder) {
    const std::vector<std::vector<std::string>> parts = {
        {"delta", "alpha", "delta"}, {}, {"beta", "alpha", "echo"}, {"delta", "carol", "beta"}};
    WordCounter whole(FirstLetterBucket);
    for (const auto& part : parts)
        for (const std::string& word : part) CountWord(whole, word);

    WordCounter joined(FirstLetterBucket);
    for (const auto& part : parts) {
        WordCounter piece(FirstLetterBucket);
        for (const std::string& word : part) CountWord(piece, word);
        // The third piece numbers beta 0, yet in the joined text beta is the third new word and
        // must get order 2.
        joined.Append(piece);
    }
    EXPECT_EQ(RankingOf(joined), RankingOf(whole));
    // Beta also has count 2, but its bucket 1 loses to alpha's bucket 0 at the cut.
    EXPECT_EQ(RankingOf(joined, 2), (Ranking{{"delta", 3, 3, 0}, {"alpha", 2, 0, 1}}));
}

TEST(WordCounter, AppendedCountsStopAtTheLargest32BitValue) {
    WordCounter first(FirstLetterBucket), second(FirstLetterBucket);
    CountWord(first, "many");
    CountWord(second, "many");
    CountWord(second, "many");
    *first.Find("many") = INT32_MAX - 1;
    // The sum would be INT32_MAX + 1, one more than the count can hold.
    first.Append(second);
    EXPECT_EQ(*first.Find("many"), INT32_MAX);
}

}  // namespace
