// The loops that count and copy many bytes at once against plain byte-by-byte versions, over
// every byte value.
#include "records/sequence_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "records/sequence_filters.h"

namespace {

bool PlainLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool PlainSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string RandomBytes(std::mt19937& random, size_t n, bool mostly_letters) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i) {
        const bool letter = mostly_letters && random() % 20 != 0;
        bytes += letter ? "acgtnACGTNrYkzuEQl"[random() % 18] : static_cast<char>(random() % 256);
    }
    return bytes;
}

TEST(SequenceBytes, CopyAndCountMatchTheByteByByteRules) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const std::string bytes = RandomBytes(random, random() % 200, round % 2 == 0);
        std::string letters;
        records::LetterCounts plain;
        for (unsigned char c : bytes) {
            const char folded = static_cast<char>(c | 0x20);
            if (PlainLetter(c)) letters += folded;
            plain.letters += PlainLetter(c);
            plain.bases += folded == 'a' || folded == 'c' || folded == 'g' || folded == 't';
            plain.n += folded == 'n' && PlainLetter(c);
            plain.other_bytes += !PlainLetter(c) && !PlainSpace(c);
            plain.digits += c >= '0' && c <= '9';
        }
        records::LetterCounts counts;
        records::CountLetters(bytes.data(), bytes.data() + bytes.size(), counts);
        ASSERT_EQ(counts.letters, plain.letters);
        ASSERT_EQ(counts.bases, plain.bases);
        ASSERT_EQ(counts.n, plain.n);
        ASSERT_EQ(counts.other_bytes, plain.other_bytes);
        ASSERT_EQ(counts.digits, plain.digits);
        // The letters that tell protein, and u, as the filters look at them again.
        records::SkipCounts others, plain_others;
        records::CountOtherLetters(bytes.data(), bytes.data() + bytes.size(), others);
        for (unsigned char c : bytes) {
            const char folded = static_cast<char>(c | 0x20);
            plain_others.non_nucleotide +=
                PlainLetter(c) && std::string_view("efijlopqxz").find(folded) != std::string::npos;
            plain_others.u += PlainLetter(c) && folded == 'u';
        }
        ASSERT_EQ(others, plain_others);
        // The letter filter counts the same bytes alike whether it hands them on or not.
        records::LetterFilter fast(false), one_by_one(false);
        fast.Count(bytes.data(), bytes.data() + bytes.size());
        one_by_one.Run(bytes.data(), bytes.data() + bytes.size(), [](const char*, size_t) {});
        ASSERT_EQ(fast.skipped(), one_by_one.skipped());
        ASSERT_EQ(fast.skipped().non_nucleotide, plain_others.non_nucleotide);

        // Whole, and with a room that ends the copy early.
        for (const size_t room : {bytes.size(), letters.size() / 2}) {
            std::string out(room + 1, '\0');
            size_t copied = 0;
            const size_t taken = records::CopyLettersLower(
                bytes.data(), bytes.data() + bytes.size(), out.data(), room, copied);
            ASSERT_EQ(out.substr(0, copied), letters.substr(0, copied));
            ASSERT_EQ(copied, std::min(room, letters.size()));
            // It stops right after the last letter it took, or at the end.
            size_t letters_taken = 0;
            for (size_t i = 0; i < taken; ++i) letters_taken += PlainLetter(bytes[i]);
            ASSERT_EQ(letters_taken, copied);
            ASSERT_TRUE(taken == bytes.size() || copied == room);
        }
    }
}

TEST(SequenceBytes, GroupCountsOfWholeLinesMatchTheTokenRules) {
    std::mt19937 random(11);
    const char* const tokens[] = {"acgtacgtac", "NNNNN",     "ACGTRYEqu", "7ac", "-g",
                                  "{|}~",       "\xc3\xa9t", "a1c",       "tt*", "0"};
    for (int round = 0; round < 2000; ++round) {
        std::string line = std::string(random() % 4, ' ') + std::to_string(1 + random() % 9999);
        const int count = static_cast<int>(random() % 7);
        for (int t = 0; t < count; ++t)
            line += std::string(1 + random() % 2, random() % 5 ? ' ' : '\t') +
                    tokens[random() % (round % 3 == 0 ? 10 : 3)];
        line += random() % 4 ? "\n" : "\r\n";
        records::GroupFilter fast, plain;
        fast.Count(line.data(), line.data() + line.size());
        plain.Run(line.data(), line.data() + line.size(), [](const char*, size_t) {});
        ASSERT_EQ(fast.characters(), plain.characters()) << line;
        ASSERT_EQ(fast.skipped(), plain.skipped()) << line;
        ASSERT_EQ(fast.bases(), plain.bases()) << line;
    }
}

}  // namespace
