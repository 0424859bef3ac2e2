#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/vocab/sentence_breaks.h"
#include "analysis/vocab/vocab.h"
#include "input/memory_source.h"
#include "tests/analysis/vocab/trickle_source.h"

namespace {

using analysis::VocabOptions;
using analysis::VocabResult;
using Rows = std::vector<std::pair<std::string, std::uint64_t>>;

VocabResult Count(const std::string& bytes, const VocabOptions& options) {
    const auto source = input::MemorySource("text", bytes);
    return analysis::CountVocabulary(*source, options);
}

Rows RowsOf(const VocabResult& result) {
    Rows rows;
    for (const auto& row : result.rows) rows.emplace_back(row.word, row.count);
    return rows;
}

struct NgramCase {
    const char* name;
    const char* text;
    unsigned n;
    bool across_sentences;
    Rows rows;  // Most frequent first, ties in the order of first occurrence.
    std::uint64_t stopped;
};

class Ngrams : public testing::TestWithParam<NgramCase> {};

// Two sentences with the stop word "the" between words; worked out by hand.
TEST_P(Ngrams, RunWithinSentencesAndStopAtLeftOutWords) {
    const NgramCase& c = GetParam();
    const analysis::StopWordSet stop = {"the", "a"};
    VocabOptions options;
    options.stop_words = &stop;
    options.ngram = c.n;
    options.across_sentences = c.across_sentences;
    const VocabResult result = Count(c.text, options);
    EXPECT_EQ(RowsOf(result), c.rows);
    EXPECT_EQ(result.stopped, c.stopped);
    std::uint64_t tokens = 0;
    for (const auto& row : c.rows) tokens += row.second;
    EXPECT_EQ(result.tokens, tokens);
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, Ngrams,
    testing::Values(NgramCase{"Bigrams",
                              "Big dogs bark at the red cats. Red cats bark back.\n",
                              2,
                              false,
                              {{"red cats", 2},
                               {"big dogs", 1},
                               {"dogs bark", 1},
                               {"bark at", 1},
                               {"cats bark", 1},
                               {"bark back", 1}},
                              1},
                    NgramCase{"Trigrams",
                              "Big dogs bark at the red cats. Red cats bark back.\n",
                              3,
                              false,
                              {{"big dogs bark", 1},
                               {"dogs bark at", 1},
                               {"red cats bark", 1},
                               {"cats bark back", 1}},
                              1},
                    // "cats red" joins the two sentences once boundaries are ignored.
                    NgramCase{"BigramsAcrossSentences",
                              "Big dogs bark at the red cats. Red cats bark back.\n",
                              2,
                              true,
                              {{"red cats", 2},
                               {"big dogs", 1},
                               {"dogs bark", 1},
                               {"bark at", 1},
                               {"cats red", 1},
                               {"cats bark", 1},
                               {"bark back", 1}},
                              1},
                    // A hard-wrapped sentence runs across its line break; a blank line ends it.
                    NgramCase{
                        "WrappedLinesAndParagraphs",
                        "Old men\nsing songs\n\nSongs end\n",
                        2,
                        true,
                        {{"old men", 1}, {"men sing", 1}, {"sing songs", 1}, {"songs end", 1}},
                        0},
                    NgramCase{"QuestionsAndExclamations",
                              "Who sings? Nobody sings! Birds sing\n",
                              2,
                              false,
                              {{"who sings", 1}, {"nobody sings", 1}, {"birds sing", 1}},
                              0},
                    NgramCase{"StopWordAlone", "A the a\n", 2, false, {}, 3}),
    [](const testing::TestParamInfo<NgramCase>& info) { return info.param.name; });

// A sentence ends inside a stretch the break iterator segments (closing bracket, guillemets):
// the places of its words are those of their bytes, so the boundary falls between them.
TEST(Ngrams, PlacesWordsOfEveryPathInTheirSentence) {
    VocabOptions options;
    options.ngram = 2;
    const std::string text = "Über «alles» (nur so). Ça va «bien» (oui)\n";
    EXPECT_EQ(RowsOf(Count(text, options)), (Rows{{"über alles", 1},
                                                  {"alles nur", 1},
                                                  {"nur so", 1},
                                                  {"ça va", 1},
                                                  {"va bien", 1},
                                                  {"bien oui", 1}}));
    // The same text in UTF-16, which is segmented through the break iterator alone.
    std::u16string wide = u"\uFEFFÜber «alles» (nur so). Ça va «bien» (oui)\n";
    const std::string bytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    EXPECT_EQ(RowsOf(Count(bytes, options)), RowsOf(Count(text, options)));
}

TEST(SentenceBreaks, StartsEveryParagraphAndSentence) {
    analysis::SentenceBreaks breaks(true);
    std::vector<std::uint64_t> starts;
    const std::string text = "One two.\nThree.\n \nFour\n";
    breaks.Utf8(text.data(), text.size(), starts);
    EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, 9, 18}));
    analysis::SentenceBreaks paragraphs(false);
    paragraphs.Utf8(text.data(), text.size(), starts);
    EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, 18}));
}

// N-grams on any number of threads, in pieces of any size and from reads of any size, are
// those of the whole text on one thread: pieces are cut only where a sentence surely starts
// (between paragraphs, with --across-sentences).
TEST(Ngrams, ThreadsPiecesAndReadSizesChangeNothing) {
    std::string text;
    const char* words[] = {"alpha", "beta", "gamma", "delta", "the", "épsilon", "zeta"};
    std::uint32_t state = 12345;
    const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (int line = 0; line < 400; ++line) {
        for (int w = 0; w < 9; ++w) {
            text += words[next() % 7];
            text += next() % 11 == 0 ? ". " : " ";
        }
        // Some lines end a sentence before a line that starts with a capital, where a
        // piece may be cut; every fifth ends a paragraph.
        text += line % 5 == 4 ? "\n\n" : next() % 2 ? ".\nZeta " : "\n";
    }
    VocabOptions options;
    const analysis::StopWordSet stop = {"the"};
    options.stop_words = &stop;
    options.piece_bytes = std::size_t{1} << 30;
    for (const unsigned n : {2u, 3u}) {
        for (const bool across : {false, true}) {
            options.ngram = n;
            options.across_sentences = across;
            options.threads = 1;
            options.piece_bytes = std::size_t{1} << 30;
            const VocabResult whole = Count(text, options);
            ASSERT_GT(whole.types(), 20u);
            for (const unsigned threads : {1u, 3u}) {
                for (const std::size_t piece : {std::size_t{1}, std::size_t{100}}) {
                    SCOPED_TRACE(testing::Message() << n << "-grams, across " << across << ", "
                                                    << threads << " threads, pieces of " << piece);
                    options.threads = threads;
                    options.piece_bytes = piece;
                    TrickleSource source(text, 7);
                    const VocabResult result = analysis::CountVocabulary(source, options);
                    EXPECT_EQ(RowsOf(result), RowsOf(whole));
                    EXPECT_EQ(result.tokens, whole.tokens);
                    EXPECT_EQ(result.stopped, whole.stopped);
                }
            }
        }
    }
}

// In paragraphs of plain words without a sentence's end, the n-grams are the windows of n
// words in a row within a paragraph: counted here with a map, in the order of the windows.
TEST(Ngrams, PlainWordsGiveEveryWindowOfNWords) {
    std::vector<std::vector<std::string>> paragraphs(300);
    std::uint32_t state = 77;
    const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 8; };
    std::string text;
    for (auto& words : paragraphs) {
        for (std::uint32_t w = 0, size = 2 + next() % 400; w < size; ++w) {
            words.push_back(std::string(1, static_cast<char>('a' + next() % 5)) +
                            static_cast<char>('a' + next() % 4));
            text += words.back();
            text += w % 10 == 9 ? "\n" : " ";
        }
        text += "\n\n";
    }
    for (const unsigned n : {2u, 3u, 4u, 5u}) {
        std::map<std::string, analysis::VocabRow> expected;
        std::uint64_t grams = 0;
        for (const auto& words : paragraphs) {
            for (std::size_t i = 0; i + n <= words.size(); ++i, ++grams) {
                std::string gram = words[i];
                for (std::size_t j = 1; j < n; ++j) gram += " " + words[i + j];
                ++expected.try_emplace(gram, analysis::VocabRow{gram, 0, grams}).first->second.count;
            }
        }
        std::vector<analysis::VocabRow> rows;
        for (const auto& [gram, row] : expected) rows.push_back(row);
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a.count != b.count ? a.count > b.count : a.first < b.first;
        });
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(testing::Message() << n << "-grams on " << threads << " threads");
            VocabOptions options;
            options.ngram = n;
            options.across_sentences = true;
            options.threads = threads;
            options.piece_bytes = 1 << 12;
            const VocabResult result = Count(text, options);
            EXPECT_EQ(result.tokens, grams);
            ASSERT_EQ(result.rows.size(), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                ASSERT_EQ(result.rows[i].word, rows[i].word) << i;
                ASSERT_EQ(result.rows[i].count, rows[i].count) << i;
                ASSERT_EQ(result.rows[i].first, rows[i].first) << i;
            }
        }
    }
}

// Enough n-gram types that their ranking is sorted and written on several threads: rows,
// first occurrences and the Heaps points are those of one thread.
TEST(Ngrams, ManyTypesRankTheSameOnAnyThreads) {
    std::string text;
    std::uint32_t state = 5;
    const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 8; };
    for (int w = 0; w < 400000; ++w) {
        const std::uint32_t r = next();
        // A word of letters alone: the number in base 26.
        for (std::uint32_t v = r % 600;; v /= 26) {
            text += static_cast<char>('a' + v % 26);
            if (v < 26) break;
        }
        text += w % 12 == 11 ? "\n" : " ";
    }
    VocabOptions options;
    options.ngram = 2;
    options.threads = 1;
    const VocabResult one = Count(text, options);
    ASSERT_GT(one.types(), 140000u);
    options.threads = 6;
    options.piece_bytes = 1 << 16;
    const VocabResult six = Count(text, options);
    ASSERT_EQ(six.rows.size(), one.rows.size());
    for (std::size_t i = 0; i < one.rows.size(); ++i) {
        ASSERT_EQ(six.rows[i].word, one.rows[i].word) << i;
        ASSERT_EQ(six.rows[i].count, one.rows[i].count) << i;
        ASSERT_EQ(six.rows[i].first, one.rows[i].first) << i;
    }
    EXPECT_EQ(six.hapax, one.hapax);
    ASSERT_EQ(six.heaps.points.size(), one.heaps.points.size());
    for (std::size_t i = 0; i < one.heaps.points.size(); ++i)
        EXPECT_EQ(six.heaps.points[i].types, one.heaps.points[i].types);
}

}  // namespace
