/*
 * Checks the word table that CDnaDoc computes from a sequence file by comparing it with a second,
 * deliberately simple computation of the same table. Each table test writes a small file, runs
 * ReadFileTable on it and looks at the filled rows of sort_arr, in most cases through TableOf.
 * OracleTable gets the expected rows straight from the bases, without any file, chunk or thread,
 * and CodeOf gives it the numbering that breaks ties. The parameterized suites then vary the
 * layout and the text around the sequence, while the chunk test varies thread count, chunk size
 * and the way the file is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "input/file_source.h"
#include "platform/trace.h"
#include "sequence/dnadoc.h"
#include "sequence_files.h"

namespace {

// Reads a word as a base-4 number with a=0, g=1, c=2, t=3 and the first letter as the lowest
// digit: "acg" is 0 + 2*4 + 1*16 = 24. The word may hold only these four lower-case letters, since
// find has no digit for others; OracleTable filters its input for that reason.
int CodeOf(std::string_view word) {
    int code = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        const int digit = std::string_view("agct").find(word[i]);
        code += digit << (2 * i);
    }
    return code;
}

// The defaulted comparison covers both members, so comparing two vectors of rows checks words,
// counts and ranking at once.
struct Row {
    std::string word;
    int count;
    friend bool operator==(const Row&, const Row&) = default;
};

// The file read in order only, as a pipe is, a few bytes at a time.
class InOrderSource final : public input::Source {
  public:
    explicit InOrderSource(std::unique_ptr<input::Source> file)
        : Source(file->Name()), file_(std::move(file)) {}
    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        // The limit runs 1, 2, 3, 4, 5 and then 1 again, so reads keep ending at shifting places
        // and a caller that asks for more gets a short read well before the end of the file.
        next_ = next_ % 5 + 1;
        return file_->Read(buffer, std::min(n, next_));
    }

  private:
    std::unique_ptr<input::Source> file_;
    std::size_t next_ = 0;
};

// Each call uses a new document, so no result can leak from one run into the next. All settings
// must be in place before ReadFileTable, which does the whole computation; only the first
// limit_array rows of sort_arr belong to the table.
std::vector<Row> TableOf(const std::string& path, int length, int threads = 1,
                         std::size_t chunk_bytes = parallel_table::kDefaultChunkBytes,
                         bool in_order = false) {
    CDnaDoc doc;
    doc.OldFileName = path;
    if (in_order) {
        doc.open_input = [](const std::string& name) {
            input::Opened file = input::OpenFile(name);
            // A file that failed to open is passed on as it is, with its error, because there is
            // no source to wrap.
            if (file) file.source = std::make_unique<InOrderSource>(std::move(file.source));
            return file;
        };
    }
    doc.m_Length = static_cast<uint16_t>(length);
    doc.threads = threads;
    doc.chunk_bytes = chunk_bytes;
    doc.ReadFileTable();
    std::vector<Row> rows;
    for (int i = 0; i < doc.limit_array; ++i)
        rows.push_back({doc.sort_arr[i].dna, doc.sort_arr[i].app});
    return rows;
}

// The ranking of every code by count, then code: exactly the rows a table must show.
std::vector<Row> OracleTable(std::string_view sequence, int length) {
    std::string bases;
    // Everything but lower-case bases is dropped and the rest closes up, so a word can span a
    // dropped character. Upper-case bases are dropped as well: callers must pass the expected
    // sequence in lower case.
    for (char c : sequence)
        if (c == 'a' || c == 'c' || c == 'g' || c == 't') bases += c;
    const int codes = 1 << (2 * length);
    std::vector<int> counts(codes, 0);
    // Words are tiled without overlap, and an incomplete one at the end is not counted: 20 bases
    // at length 3 give 6 words and leave 2 bases over. An empty sequence leaves all counts at
    // zero, yet still gives a full set of rows.
    for (size_t i = 0; i + length <= bases.size(); i += length)
        ++counts[CodeOf(bases.substr(i, length))];
    std::vector<int> order(codes);
    std::iota(order.begin(), order.end(), 0);
    // The codes start in ascending order and the sort is stable, so words with equal counts stay
    // ordered by code. A plain sort could put them in any order and the comparison with the table
    // would fail at random.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return counts[a] > counts[b]; });
    std::vector<Row> rows;
    // Length 3 has only 64 codes and lists them all; from length 4 (256 codes) on, the list is cut
    // at 200 rows.
    for (int i = 0; i < std::min(codes, 200); ++i) {
        std::string word;
        // The inverse of CodeOf, lowest digit first: code 24 gives digits 0, 2, 1 and so "acg".
        for (int p = 0; p < length; ++p) word += "agct"[(order[i] >> (2 * p)) & 3];
        rows.push_back({word, counts[order[i]]});
    }
    return rows;
}

TEST(WordCode, EveryCodeOfEveryLengthRoundTrips) {
    CDnaDoc doc;
    for (uint16_t length = 3; length <= 6; ++length) {
        doc.m_Length = length;
        // The largest code, 4095 at length 6, fits in the int16_t that ConvertNumStr is given. The
        // document is reused for all codes, so the size check also catches letters left over from
        // the word before.
        for (int code = 0; code < (1 << (2 * length)); ++code) {
            doc.ConvertNumStr(static_cast<int16_t>(code));
            ASSERT_EQ(doc.string.size(), length);
            ASSERT_EQ(CodeOf(doc.string), code) << doc.string;
        }
    }
}

// The codes are written out as literals, so this test pins the digit order without relying on
// CodeOf. For "agc" the sum is 0 + 1*4 + 2*16 = 36.
TEST(WordCode, KnownWords) {
    const std::pair<const char*, int> cases[] = {
        {"aaa", 0},  {"ttt", 63},   {"caa", 2},   {"ttg", 31},     {"acg", 24},
        {"agc", 36}, {"acgt", 216}, {"aaag", 64}, {"ttttt", 1023}, {"tttttt", 4095}};
    CDnaDoc doc;
    for (const auto& [word, code] : cases) {
        doc.m_Length = static_cast<uint16_t>(std::string_view(word).size());
        doc.ConvertNumStr(static_cast<int16_t>(code));
        EXPECT_EQ(doc.string, word);
    }
}

TEST(WordTable, WorkedExampleLength3ListsEveryWordOnce) {
    const std::string path =
        test_files::Write("worked3.dna", "ORIGIN\n        1 acgtacgtac gtttgcaaag\n//\n");
    // ORIGIN on the first line is found too (the walk finds it as well).
    const std::vector<Row> rows = TableOf(path, 3);
    ASSERT_EQ(rows.size(), 64u);
    // The bases tile as acg tac gta cgt ttg caa, with "ag" left over. All six words occur once, so
    // they are ranked by code: 2, 13, 24, 31, 35, 54.
    const std::vector<Row> counted = {{"caa", 1}, {"gta", 1}, {"acg", 1},
                                      {"ttg", 1}, {"tac", 1}, {"cgt", 1}};
    EXPECT_EQ(std::vector<Row>(rows.begin(), rows.begin() + 6), counted);
    // The unused words follow by code as well: 0, 1, 3, 4. Code 2 is missing here because "caa"
    // was counted and stands in the first row.
    const std::vector<Row> fillers = {{"aaa", 0}, {"gaa", 0}, {"taa", 0}, {"aga", 0}};
    EXPECT_EQ(std::vector<Row>(rows.begin() + 6, rows.begin() + 10), fillers);
    std::vector<std::string> words;
    for (const Row& row : rows) words.push_back(row.word);
    std::sort(words.begin(), words.end());
    // On sorted words, std::unique returns the end only if no two are equal; with 64 rows, that
    // means each possible word appears exactly once.
    EXPECT_EQ(std::unique(words.begin(), words.end()), words.end());
    EXPECT_EQ(rows, OracleTable("acgtacgtacgtttgcaaag", 3));
}

TEST(WordTable, WorkedExampleLength4) {
    const std::string path =
        test_files::Write("worked4.dna", test_files::GenBank("acgtacgtacgtttgcaaag"));
    const std::vector<Row> rows = TableOf(path, 4);
    ASSERT_EQ(rows.size(), 200u);
    // The tiles are acgt three times, then ttgc and aaag. The two single words are ordered by
    // code, aaag with 64 before ttgc with 159, although ttgc comes first in the file.
    EXPECT_EQ(rows[0], (Row{"acgt", 3}));
    EXPECT_EQ(rows[1], (Row{"aaag", 1}));
    EXPECT_EQ(rows[2], (Row{"ttgc", 1}));
    EXPECT_EQ(rows[3], (Row{"aaaa", 0}));
    EXPECT_EQ(rows[4], (Row{"gaaa", 0}));
}

// Any layout of the same sequence gives the table of its bases tiled from the first one.
struct LayoutCase {
    // Also used as the file name and the test name, so it must be unique in the suite and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    int width;
    int group;
    const char* eol;
    friend void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.name; }
};

class WordTableLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(WordTableLayout, MatchesOracleForEveryLength) {
    const LayoutCase& layout = GetParam();
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string sequence;
    for (int i = 0; i < 1237; ++i) {
        const int r = static_cast<int>(random() % 100);
        // About 3 in 100 characters are n, r or y, which both the table and the oracle must skip,
        // joining the bases on either side into one word.
        sequence += r < 3 ? "nry"[r] : "acgt"[r % 4];
    }
    const std::string path =
        test_files::Write(std::string(layout.name) + ".dna",
                          test_files::GenBank(sequence, layout.width, layout.group, layout.eol));
    for (int length = 3; length <= 6; ++length) {
        EXPECT_EQ(TableOf(path, length), OracleTable(sequence, length)) << "L = " << length;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WordTableLayout,
                         testing::Values(LayoutCase{"genbank", 60, 10, "\n"},
                                         LayoutCase{"crlf", 60, 10, "\r\n"},
                                         LayoutCase{"groups_of_3", 60, 3, "\n"},
                                         LayoutCase{"no_blanks", 60, 60, "\n"},
                                         LayoutCase{"single_line", 100000, 100000, "\n"},
                                         LayoutCase{"long_lines", 300, 10, "\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counting on several threads, or on one in small chunks, gives the one-thread table wherever
// the chunks end, read at any offset or only in order: inside a
// token, between a number and the group after it, inside a CR LF, around a Ctrl-Z, inside a
// byte sequence of more than one byte, in words that span chunks, and after lines that end
// with a number.
TEST(WordTable, ChunkEndsAnywhereGiveTheOneThreadTable) {
    std::mt19937 random(5);
    std::string irregular = "LOCUS x\nORIGIN\n";
    for (int line = 0; line < 60; ++line) {
        // The numbers grow by 60 whatever the line really holds, so the table must not depend on
        // them agreeing with the bases. A line may have no groups at all, and groups may be empty,
        // which leaves runs of blanks.
        irregular += std::to_string(1 + 60 * line);
        for (int g = static_cast<int>(random() % 7); g > 0; --g) {
            irregular += random() % 9 == 0 ? "  " : " ";
            for (int k = static_cast<int>(random() % 12); k > 0; --k)
                irregular += "acgtACGTn7\xc3\xa9"[random() % 12];
        }
        if (random() % 6 == 0) irregular += " 99";  // A line that ends with a number.
        irregular += random() % 4 == 0 ? "\r\n" : "\n";
    }
    irregular += "//\n";
    // The fixed texts aim at single cases: lines with only a number, numbers in mid-line, and
    // Ctrl-Z inside a group. That last literal is split because the letters c after \x1a would
    // otherwise be read as more hex digits.
    const std::string contents[] = {
        irregular,
        "ORIGIN\n1 acgtacgtac gtacgtacga\n61 ttgacc\n//\n",
        "ORIGIN\n1\n61\nacgt\n121 \n181 gggg tttt\r\n",
        "ORIGIN\n1 ACGT acg 7ttt \xc3ttt GGG 61 ccc\n",
        "ORIGIN\n1 aa\x1a"
        "ccc\x1a gg\n",
        "ORIGIN\n" + test_files::GenBank(std::string(3000, 'a') + "ccgt").substr(60),
    };
    for (const std::string& content : contents) {
        const std::string path = test_files::Write("chunked.dna", content);
        for (const int length : {3, 4, 6}) {
            // The reference for the runs below: one thread with the default chunk size.
            const std::vector<Row> one = TableOf(path, length);
            // Every chunk size from 1 byte up to 90, or up to the file's size if that is smaller,
            // so that chunk ends fall on each kind of boundary.
            for (std::size_t chunk = 1; chunk <= std::min<std::size_t>(content.size(), 90);
                 ++chunk) {
                ASSERT_EQ(TableOf(path, length, 7, chunk), one)
                    << testing::PrintToString(content.substr(0, 40)) << " L = " << length
                    << ", chunks of " << chunk;
                ASSERT_EQ(TableOf(path, length, 7, chunk, true), one)
                    << testing::PrintToString(content.substr(0, 40)) << " L = " << length
                    << ", read in order in chunks of " << chunk;
                ASSERT_EQ(TableOf(path, length, 1, chunk), one)
                    << testing::PrintToString(content.substr(0, 40)) << " L = " << length
                    << ", one thread, chunks of " << chunk;
            }
            // Here the short texts fit in a single chunk, leaving more threads than chunks.
            EXPECT_EQ(TableOf(path, length, 9, 4096), one);
        }
    }
}

// Which words a file's sequence section yields, whatever surrounds it.
struct ScanCase {
    const char* name;
    // Written out as a C string, so a case cannot contain a zero byte.
    const char* content;
    // In lower case even where the file has upper case, because OracleTable drops capitals. An
    // empty string stands for a table of 64 rows that all count zero.
    const char* expected_bases;  // The bases that the table must tile.
    friend void PrintTo(const ScanCase& scan, std::ostream* out) { *out << scan.name; }
};

class WordTableScan : public testing::TestWithParam<ScanCase> {};

TEST_P(WordTableScan, CountsTheSequenceSectionOnly) {
    const ScanCase& scan = GetParam();
    const std::string path = test_files::Write(std::string(scan.name) + ".dna", scan.content);
    // Only whole words of three show in the table, so one or two bases at the end go unchecked:
    // "aaccc" is seen only as "aac".
    EXPECT_EQ(TableOf(path, 3), OracleTable(scan.expected_bases, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Files, WordTableScan,
    testing::Values(
        // ORIGIN on the first line of a file is found by the table scan too.
        ScanCase{"origin_first_line", "ORIGIN\n        1 acgtacgtac\n//\n", "acgtacgtac"},
        ScanCase{"origin_missing", "LOCUS x\n        1 acgtacgtac\n//\n", ""},
        ScanCase{"origin_lower_case", "LOCUS x\norigin\n        1 acgtacgtac\n", ""},
        ScanCase{"origin_attached", "LOCUS x\nORIGINAL\n        1 acgtacgtac\n", ""},
        ScanCase{"origin_trailing_text", "LOCUS x\nORIGIN  ttt ggg\n        1 acgtacgtac\n",
                 "acgtacgtac"},
        ScanCase{"origin_indented_after_blank_line", "LOCUS x\n\n  ORIGIN\n 1 cccaaa\n", "cccaaa"},
        ScanCase{"origin_on_a_long_line_piece",
                 "LOCUS x\n"
                 "DEFINITION"
                 "                                                  "
                 "                                                  "
                 "                                                  "
                 "                                                  ORIGIN\n1 ttt\n",
                 ""},
        ScanCase{"no_group_after_origin", "ORIGIN\n", ""}, ScanCase{"empty_file", "", ""},
        ScanCase{"trailing_slashes_and_text", "ORIGIN\n1 acg\n//\nLOCUS next\n", "acg"},
        ScanCase{"upper_case_group_after_number", "ORIGIN\n1 ACGT acg\n", "acgtacg"},
        ScanCase{"upper_case_non_bases_are_skipped", "ORIGIN\n1 aaa NNN\n61 ccc\n", "aaaccc"},
        ScanCase{"upper_case_group_then_number", "ORIGIN\n1 aaa GGG 61 ccc\n", "aaagggccc"},
        ScanCase{"digit_or_high_byte_still_a_number", "ORIGIN\n1 aa 7ttt gg \xc3ttt cc\n",
                 "aaggcc"},
        // The first token of a sequence line that begins with a digit is always that line's
        // number, never bases, even right after an upper-case or other non-group token.
        ScanCase{"line_number_after_upper_case_token", "ORIGIN\n1 aaa GGG\n4ttt ccc\n",
                 "aaagggccc"},
        ScanCase{"line_number_after_other_token", "ORIGIN\n1 aaa xyz\n4ttt ccc\n", "aaaccc"},
        ScanCase{"token_longer_than_ten", "ORIGIN\n1 acgtacgtacgtacgtacgtacg\n",
                 "acgtacgtacgtacgtacgtacg"},
        ScanCase{"ctrl_z_is_a_byte",
                 "ORIGIN\n1 aa\x1a"
                 "ccc\n",
                 "aaccc"},
        ScanCase{"tabs_and_form_feeds", "ORIGIN\n1\tacg\f\vttt\r\n", "acgttt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WordTable, CountsAbove32767DoNotWrap) {
    // 100000 bases make 33333 whole words, just past the largest 16-bit signed value, 32767.
    const std::string path =
        test_files::Write("run.dna", test_files::GenBank(std::string(100000, 'a')));
    const std::vector<Row> rows = TableOf(path, 3);
    EXPECT_EQ(rows[0], (Row{"aaa", 33333}));
    EXPECT_EQ(rows[1], (Row{"gaa", 0}));
}

TEST(WordTable, NonBaseCharacterIsTracedOnceAndSkipped) {
    const std::string path = test_files::Write("agnct.dna", "ORIGIN\n       61 agnct\n");
    std::vector<std::string> messages;
    SetTraceSink([&](std::string_view message) { messages.emplace_back(message); });
    const std::vector<Row> rows = TableOf(path, 3);
    // The sink refers to the local vector, so it must be removed before the test returns.
    SetTraceSink(nullptr);
    EXPECT_EQ(messages, std::vector<std::string>{"problem  in line 61!!!\n"});
    // The bases on both sides of the n join into "agc"; the remaining t is no whole word, so the
    // next row counts zero.
    EXPECT_EQ(rows[0], (Row{"agc", 1}));
    EXPECT_EQ(rows[1].count, 0);
}

TEST(WordTable, AnotherLengthGivesAFreshTable) {
    const std::string path =
        test_files::Write("fresh.dna", test_files::GenBank("acgtacgtacgtttgcaaag"));
    CDnaDoc doc;
    doc.OldFileName = path;
    // The longer length has to come first: it fills more rows than the 64 of length 3, and the
    // loop at the end checks that none of those extra rows keeps its old word.
    doc.m_Length = 6;
    doc.ReadFileTable();
    doc.m_Length = 3;
    doc.ReadFileTable();
    EXPECT_EQ(doc.limit_array, 64);
    EXPECT_EQ(doc.m_Max_array, 64);
    EXPECT_EQ(doc.sort_arr[0].dna, "caa");
    for (int i = 64; i < CDnaDoc::kRows; ++i) EXPECT_TRUE(doc.sort_arr[i].dna.empty()) << i;
}

}  // namespace
