// The 32-byte count of a usual sequence line against the byte path and against the filter's
// token rules: lines of many lengths with an odd byte at each position, placed at every
// alignment and ending at the end of their buffer.
#include "records/group_line.h"

#include <gtest/gtest.h>

#include <cstring>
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

// CountUsualLines over `text` on the 32-byte path and the byte path, with `text` copied
// `offset` bytes into a buffer of its own: the same stop and counts.
void ExpectBothPathsAgree(const std::string& text, const std::string& where, size_t offset = 0) {
    const auto buffer = std::make_unique<char[]>(offset + text.size() + 1);
    char* const p = buffer.get() + offset;
    std::copy(text.begin(), text.end(), p);
    const char* stops[2];
    records::LetterCounts counts[2];
    for (const bool on : {true, false}) {
        const VectorisedPath path(on);
        stops[on] = records::CountUsualLines(p, p + text.size(), counts[on]);
    }
    ASSERT_EQ(stops[1] - p, stops[0] - p) << where;
    ASSERT_EQ(counts[1].bases, counts[0].bases) << where;
    ASSERT_EQ(counts[1].n, counts[0].n) << where;
    ASSERT_EQ(counts[1].letters, counts[0].letters) << where;
    ASSERT_EQ(counts[1].other_bytes, counts[0].other_bytes) << where;
    ASSERT_EQ(counts[1].digits, counts[0].digits) << where;
}

TEST(GroupLine, RunsOfUsualLinesStopAtTheFirstOtherLineOnBothPaths) {
    if (!records::GroupLineVectorised()) GTEST_SKIP() << "no 32-byte path on this processor";
    std::mt19937 random(29);
    const char* const others[] = {"//\n",     "LOCUS       x\n", "  acgt\n", "  12\n",  "  12 \n",
                                  "12acgt\n", "   7 acgt 9\n",   "\n",       "  3 acgt"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int lines = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < lines; ++i) {
            std::string line = UsualLine(random, random() % 140);
            if (random() % 4 == 0)
                line[random() % (line.size() - 1)] = "7-\x1a{\xff\r"[random() % 6];
            text += random() % 5 == 0 ? others[random() % 9] : line;
        }
        if (random() % 3 == 0) text.pop_back();  // The last line without its line feed.
        for (size_t offset = 0; offset < 32; ++offset) {
            const std::string where =
                "text " + testing::PrintToString(text) + " at " + std::to_string(offset);
            ExpectBothPathsAgree(text, where, offset);
            if (testing::Test::HasFatalFailure()) return;
            const auto buffer = std::make_unique<char[]>(offset + text.size());
            char* const p = buffer.get() + offset;
            std::copy(text.begin(), text.end(), p);
            records::LetterCounts counts;
            const char* const stop = records::CountUsualLines(p, p + text.size(), counts);
            // The lines taken are counted as the token rules count them, line by line.
            records::GroupFilter plain, usual;
            plain.Run(p, stop, [](const char*, size_t) {});
            ASSERT_EQ(usual.CountUsualLines(p, p + text.size()), stop) << where;
            ASSERT_EQ(usual.characters(), plain.characters()) << where;
            ASSERT_EQ(usual.skipped(), plain.skipped()) << where;
            ASSERT_EQ(usual.bases(), plain.bases()) << where;
            // The line it stops at is not one it could have taken.
            if (stop < p + text.size()) {
                const char* const line_feed = static_cast<const char*>(
                    std::memchr(stop, '\n', static_cast<size_t>(p + text.size() - stop)));
                if (line_feed != nullptr && text.size() > 0) {
                    records::GroupFilter one;
                    ASSERT_EQ(one.CountUsualLines(stop, line_feed + 1), stop) << where;
                }
            }
        }
    }
}

// Lines that hold only letters (a/c/g/t, or others too), blanks and their numbers, in several
// layouts: each fills many 64-byte blocks that the vector path takes whole.
std::vector<std::string> WholeBlockTexts() {
    std::mt19937 random(31);
    auto bases = [&](size_t n, const char* alphabet, size_t letters = 4) {
        std::string out;
        for (size_t i = 0; i < n; ++i) out += alphabet[random() % letters];
        return out;
    };
    std::vector<std::string> texts;
    std::string text;
    for (int first = 1; first < 300; first += 60) {  // The usual six groups of ten.
        text += std::string(9 - std::to_string(first).size(), ' ') + std::to_string(first);
        for (int group = 0; group < 6; ++group) text += " " + bases(10, "acgt");
        text += "\n";
    }
    texts.push_back(text);
    text.clear();
    for (int first = 1; first < 300; first += 60) {  // The same with n and other letters.
        text += std::string(9 - std::to_string(first).size(), ' ') + std::to_string(first);
        for (int group = 0; group < 6; ++group) text += " " + bases(10, "acgtnNrykmZ", 11);
        text += "\n";
    }
    texts.push_back(text);
    text.clear();
    for (int line = 0; line < 24; ++line)  // Short lines, tabs, upper case and CRLF.
        text += (line % 3 ? "\t" : "") + std::to_string(line * 7) + (line % 2 ? " \t" : " ") +
                bases(1 + line % 9, "ACGTacgt" + 4 * (line % 2)) + (line % 4 ? "\r\n" : "\n");
    texts.push_back(text);
    text.clear();
    for (int line = 0; line < 3; ++line)  // Long lines of one token, numbers at the margin.
        text += std::to_string(line + 1) + " " + bases(150, "acgt") + " " + bases(3, "AcGt") + "\n";
    texts.push_back(text);
    return texts;
}

TEST(GroupLine, WholeBlocksCountAsTheBytePathWhateverByteIsChanged) {
    if (!records::GroupLineVectorised()) GTEST_SKIP() << "no 32-byte path on this processor";
    const char odd_bytes[] = {'n',  'N',  'x', 'Z', '0',    '7',    ' ', '\t', '\r',
                              '\n', '\0', '/', '{', '\x7f', '\xe1', 'a', 'T'};
    for (const std::string& plain : WholeBlockTexts()) {
        // A longer first line moves the blocks against the lines.
        for (const size_t shift : {0, 1, 5, 13, 31, 32, 33, 63}) {
            std::string text = plain;
            text.insert(text.find('\n'), std::string(shift / 11, ' ') + std::string(shift, 'g'));
            ExpectBothPathsAgree(text, "plain " + testing::PrintToString(text));
            for (size_t at = 0; at < text.size(); ++at) {
                for (const char odd : odd_bytes) {
                    std::string changed = text;
                    changed[at] = odd;
                    ExpectBothPathsAgree(changed, "byte " + std::to_string(at) + " of " +
                                                      testing::PrintToString(changed));
                }
            }
            text.pop_back();  // The last line without its line feed.
            ExpectBothPathsAgree(text, "cut " + testing::PrintToString(text));
        }
    }
}

TEST(GroupLine, LongRunsOfPlainAndOtherLinesCountAsTheBytePath) {
    if (!records::GroupLineVectorised()) GTEST_SKIP() << "no 32-byte path on this processor";
    std::mt19937 random(37);
    for (int round = 0; round < 40; ++round) {
        // Stretches of plain lines and of lines with an n, long enough for the vector path to
        // go over many lines one by one and come back to whole blocks, with at times a line
        // that is not usual where it has to stop.
        std::string text;
        const int lines = 200 + static_cast<int>(random() % 3000);
        bool odd = false;
        for (int i = 0; i < lines; ++i) {
            if (random() % 200 == 0) odd = !odd;
            std::string line = "  " + std::to_string(i * 60 + 1);
            for (int group = 0; group < 6; ++group) {
                line += ' ';
                for (int b = 0; b < 10; ++b) line += "acgt"[random() % 4];
            }
            if (odd) line[line.size() - 1 - random() % 10] = 'n';
            text += line + "\n";
        }
        if (round % 2 == 1) text.insert(text.size() - random() % text.size() / 2, "  77 12\n");
        ExpectBothPathsAgree(text, "round " + std::to_string(round));
    }
}

}  // namespace
