#include "records/record_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "input/memory_source.h"
#include "records/genbank_layout.h"
#include "tests/support/read_all.h"

namespace {

// The GenBank layout of `letters`, written out plainly.
std::string LayoutOf(const std::string& letters) {
    std::string text = "ORIGIN\n";
    for (size_t line = 0; line < letters.size(); line += 60) {
        char number[32];
        std::snprintf(number, sizeof number, "%9zu", line + 1);
        text += number;
        for (size_t group = line; group < std::min(letters.size(), line + 60); group += 10)
            text += " " + letters.substr(group, std::min<size_t>(10, letters.size() - group));
        text += "\n";
    }
    return text + "//\n";
}

std::string ReadAll(input::Source& source) { return test_support::ReadAll(source, 1000); }

std::string RandomLetters(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string letters;
    for (size_t i = 0; i < count; ++i) letters += "acgtACGTnNry"[random() % 12];
    return letters;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// `letters` in lines of `width`, with `junk` after every 7th line.
std::string Wrapped(const std::string& letters, size_t width, const std::string& eol) {
    std::string text;
    for (size_t at = 0; at < letters.size(); at += width)
        text += letters.substr(at, width) + (at / width % 7 == 6 ? "-*." : "") + eol;
    return text;
}

struct FileCase {
    const char* name;
    std::string content;
    std::vector<std::string> expected;  // Each record as the document must read it.
    friend void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }
};

std::vector<FileCase> Cases() {
    // Long enough for several blocks of the layout and several entries of the sparse index.
    const std::string big = RandomLetters(600000, 1);
    const std::string small = RandomLetters(130, 2);
    const std::string genbank_one = "LOCUS       ONE 3 bp\nORIGIN\n        1 aCg\n//\n";
    const std::string genbank_two = "LOCUS       TWO 2 bp\nORIGIN\n        1 tt\n//\n";
    return {
        {"fasta",
         ">big first\n" + Wrapped(big, 70, "\n") + ">small\n" + Wrapped(small, 13, "\n"),
         {LayoutOf(Lower(big)), LayoutOf(Lower(small))}},
        {"fasta_one_line_crlf", ">one\r\n" + big + "\r\n", {LayoutOf(Lower(big))}},
        {"embl",
         "ID   E1; SV 1\nSQ   Sequence\n     " + small.substr(0, 60) + "   60\n     " +
             small.substr(60) + "  130\n//\n",
         {LayoutOf(Lower(small))}},
        {"bare", Wrapped(small, 50, "\n"), {LayoutOf(Lower(small))}},
        {"genbank", genbank_one + genbank_two, {genbank_one, genbank_two}},
    };
}

class RecordFilesFormats : public testing::TestWithParam<FileCase> {};

TEST_P(RecordFilesFormats, StreamedAndIndexedRecordsReadAsTheirOwnFiles) {
    const FileCase& c = GetParam();
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "streamed");
        const auto input = input::MemorySource("in", c.content);
        records::RecordFiles files(*input);
        ASSERT_TRUE(files.Start());
        std::vector<std::string> got;
        while (files.Next()) {
            if (!indexed) {
                got.push_back(ReadAll(*files.Stream()));
                continue;
            }
            ASSERT_TRUE(files.Index());
            const auto record = files.Open();
            got.push_back(ReadAll(*record));
            const std::string& expected = c.expected[got.size() - 1];
            EXPECT_EQ(record->Identity().size, static_cast<int64_t>(expected.size()));
            // Any piece, read at any offset, in any order, is the same piece of the file.
            std::mt19937 random(7);
            char buffer[300];
            for (int i = 0; i < 200; ++i) {
                const int64_t offset = random() % expected.size();
                const std::ptrdiff_t n = files.Open()->ReadAt(buffer, 1 + random() % 299, offset);
                ASSERT_GT(n, 0);
                ASSERT_EQ(std::string(buffer, n), expected.substr(offset, n)) << offset;
                // The source read in order before keeps no state that a jump would upset.
                const std::ptrdiff_t m = record->ReadAt(buffer, 50, offset);
                ASSERT_GT(m, 0);
                ASSERT_EQ(std::string(buffer, m), expected.substr(offset, m)) << offset;
            }
        }
        EXPECT_EQ(got, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RecordFilesFormats, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// FASTA lines of every width lay out from the input's bytes straight into the groups and
// numbered lines: a line of letters ends at every place of a group and of a line, with LF or
// CR LF ends, and with other characters inside lines or not. Every piece read back is that
// piece of the layout, and nothing past the bytes asked for is written.
TEST(RecordFiles, LettersOfLinesOfEveryWidthLandInTheirGroups) {
    const std::string letters = RandomLetters(1237, 3);
    for (const char* eol : {"\n", "\r\n"}) {
        for (const bool junk : {false, true}) {
            for (size_t width = 1; width <= 130; ++width) {
                SCOPED_TRACE(testing::Message() << "width " << width << (junk ? " junk" : "")
                                                << (eol[0] == '\r' ? " crlf" : ""));
                std::string file = ">r\n";
                for (size_t at = 0; at < letters.size(); at += width) {
                    std::string line = letters.substr(at, width);
                    if (junk && at / width % 3 == 1) line.insert(line.size() / 2, "-9 *");
                    file += line + eol;
                }
                const std::string expected = LayoutOf(Lower(letters));
                const auto input = input::MemorySource("in", file);
                records::RecordFiles files(*input);
                ASSERT_TRUE(files.Start());
                ASSERT_TRUE(files.Next());
                ASSERT_TRUE(files.IndexOnThreads(2, 64));
                const auto record = files.Open();
                std::mt19937 random(static_cast<unsigned>(width));
                std::string buffer;
                for (int i = 0; i < 40; ++i) {
                    // The whole layout first, then pieces from anywhere.
                    const size_t offset = i == 0 ? 0 : random() % expected.size();
                    const size_t n = i == 0 ? expected.size() : 1 + random() % 400;
                    buffer.assign(n + 32, '#');
                    const std::ptrdiff_t got = record->ReadAt(buffer.data(), n, offset);
                    ASSERT_GT(got, 0);
                    ASSERT_EQ(buffer.substr(0, got), expected.substr(offset, got)) << offset;
                    ASSERT_EQ(buffer.substr(got), std::string(n + 32 - got, '#')) << offset;
                }
            }
        }
    }
}

TEST(RecordFiles, ReportCountsWhatTheRecordHeld) {
    const auto input = input::MemorySource("in", ">a x\nACGTNNry\n12-\n>b\n\n");
    records::RecordFiles files(*input);
    ASSERT_TRUE(files.Start());
    ASSERT_TRUE(files.Next());
    EXPECT_EQ(ReadAll(*files.Stream()), LayoutOf("acgtnnry"));
    const records::RecordReport a = files.Report();
    EXPECT_EQ(a.info.name, "a");
    EXPECT_EQ(a.characters, 8);
    EXPECT_EQ(a.bases, 4);
    EXPECT_EQ(a.skipped, (records::SkipCounts{2, 2, 3}));
    ASSERT_TRUE(files.Next());
    ASSERT_TRUE(files.Index());
    EXPECT_EQ(files.Report().problem, "the sequence section is empty");
    EXPECT_FALSE(files.Next());
}

TEST(GenBankLayout, LineStartsAddUpPastNineDigitPositions) {
    // Around position 1,000,000,000 the number field grows to 10 columns.
    const int64_t letters = 1'000'000'000 + 150;
    int64_t offset = 7;
    for (int64_t line = 16'666'600; line < records::genbank_layout::LineCount(letters); ++line) {
        if (line == 16'666'600) offset = records::genbank_layout::LineStart(line, letters);
        ASSERT_EQ(records::genbank_layout::LineStart(line, letters), offset) << line;
        ASSERT_EQ(records::genbank_layout::LineOf(offset + 5, letters), line);
        const int64_t first = line * 60;
        const int64_t width = std::max<int64_t>(9, std::to_string(first + 1).size());
        const int64_t count = std::min<int64_t>(60, letters - first);
        offset += width + count + (count + 9) / 10 + 1;
    }
    EXPECT_EQ(records::genbank_layout::Size(letters), offset + 3);
    EXPECT_EQ(records::genbank_layout::LineStart(1000, letters), 7 + 1000 * 76);

    // The lines themselves, each number as wide as it needs past nine digits.
    const std::string bases = RandomLetters(150, 3);
    std::string lines;
    records::genbank_layout::AppendLines(bases.data(), 150, 999'999'900, lines);
    std::string expected;
    for (int64_t at = 0; at < 150; at += 60) {
        char number[32];
        std::snprintf(number, sizeof number, "%9lld", static_cast<long long>(999'999'901 + at));
        expected += number;
        for (int64_t group = at; group < std::min<int64_t>(150, at + 60); group += 10)
            expected += " " + bases.substr(group, std::min<int64_t>(10, 150 - group));
        expected += "\n";
    }
    EXPECT_EQ(lines, expected);
}

}  // namespace

namespace {

// Random files of every format, with odd lines mixed in: a record read as it streams by and
// the same record read back through the index are the same bytes, and its report is the one
// the plain reader gives.
std::string RandomFile(std::mt19937& random) {
    auto pick = [&](const std::vector<std::string>& choices) {
        return choices[random() % choices.size()];
    };
    auto letters = [&](size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text += "acgtnACGTNry-*. 1\t"[random() % 18];
        return text;
    };
    const std::string eol = random() % 3 == 0 ? "\r\n" : "\n";
    std::string file;
    const int records = 1 + static_cast<int>(random() % 4);
    switch (random() % 3) {
        case 0:
            for (int r = 0; r < records; ++r) {
                file += ">r" + std::to_string(r) + pick({"", " text", "\tx"}) + eol;
                const int lines = static_cast<int>(random() % 5);
                for (int l = 0; l < lines; ++l) file += letters(random() % 150) + eol;
            }
            break;
        case 1:
            // The first record's sequence may come before its LOCUS line.
            if (random() % 3 == 0) file += "ORIGIN" + eol + "  1 " + letters(random() % 20) + eol;
            for (int r = 0; r < records; ++r) {
                file += "LOCUS       G" + std::to_string(r) + " 1 bp" + eol + "ORIGIN" + eol;
                const int lines = static_cast<int>(random() % 4);
                for (int l = 0; l < lines; ++l)
                    file += "        " + std::to_string(1 + 60 * l) + " " + letters(random() % 70) +
                            eol;
                file += pick({"//", "", "// x"}) + eol;
            }
            break;
        default:
            for (int r = 0; r < records; ++r) {
                file += "ID   E" + std::to_string(r) + "; SV 1" + eol + "SQ   Sequence" + eol;
                const int lines = static_cast<int>(random() % 4);
                for (int l = 0; l < lines; ++l)
                    file += "     " + letters(random() % 70) + "  60" + eol;
                file += "//" + eol + pick({"", eol});
            }
            break;
    }
    return file;
}

TEST(RecordFiles, StreamedIndexedAndPlainReadingsAgreeOnRandomFiles) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 300; ++round) {
        const std::string content = RandomFile(random);
        SCOPED_TRACE(content);
        std::vector<std::string> streamed, indexed;
        std::vector<records::RecordReport> streamed_reports, indexed_reports;
        for (const bool index : {false, true}) {
            const auto input = input::MemorySource("in", content);
            records::RecordFiles files(*input);
            ASSERT_TRUE(files.Start());
            while (files.Next()) {
                const records::RecordInfo named = files.info();
                if (index) {
                    ASSERT_TRUE(files.Index());
                    indexed.push_back(ReadAll(*files.Open()));
                    indexed_reports.push_back(files.Report());
                } else {
                    streamed.push_back(ReadAll(*files.Stream()));
                    streamed_reports.push_back(files.Report());
                }
                // A record's name is known as soon as the loop reaches the record.
                EXPECT_EQ(named.name, files.Report().info.name);
                EXPECT_EQ(named.index, files.Report().info.index);
            }
        }
        ASSERT_EQ(streamed, indexed);
        // The plain reader hands over the same records with the same counts.
        class Nothing : public records::SequenceSink {
            void BeginRecord(const records::RecordInfo&) override {}
            void Characters(const char*, std::size_t) override {}
            void EndRecord() override {}
        } sink;
        const auto input = input::MemorySource("in", content);
        const records::ReadReport plain = records::ReadRecords(*input, sink);
        ASSERT_EQ(plain.records.size(), streamed_reports.size());
        for (size_t i = 0; i < streamed_reports.size(); ++i) {
            for (const auto* report : {&streamed_reports[i], &indexed_reports[i]}) {
                EXPECT_EQ(report->info.name, plain.records[i].info.name);
                EXPECT_EQ(report->characters, plain.records[i].characters);
                EXPECT_EQ(report->skipped, plain.records[i].skipped);
                EXPECT_EQ(report->problem, plain.records[i].problem);
            }
        }
    }
}

}  // namespace

namespace {

// A GenBank input of one record read on several threads in chunks of a few bytes: the same
// record, the same bytes and the same report as the line-by-line index; an input of several
// records is left to that index.
void ExpectSingleRecordReadingAgrees(const std::string& content) {
    SCOPED_TRACE(content);
    std::vector<std::string> expected;
    std::vector<records::RecordReport> reports;
    {
        const auto input = input::MemorySource("in", content);
        records::RecordFiles files(*input);
        ASSERT_TRUE(files.Start());
        ASSERT_EQ(files.format(), records::Format::kGenBank);
        while (files.Next()) {
            ASSERT_TRUE(files.Index());
            expected.push_back(ReadAll(*files.Open()));
            reports.push_back(files.Report());
        }
    }
    // Indexed from a reading in order, in pieces of every size, which first looks at the
    // input's end as a walk does.
    std::mt19937 random(static_cast<unsigned>(content.size()));
    for (const size_t piece : {size_t{1}, size_t{5}, size_t{64}, size_t{1} << 20}) {
        SCOPED_TRACE("read in order in pieces of up to " + std::to_string(piece));
        const auto input = input::MemorySource("in", content);
        records::RecordFiles files(*input);
        ASSERT_TRUE(files.Start());
        ASSERT_TRUE(files.Next());
        ASSERT_TRUE(files.IndexWhileRead());
        const auto source = files.Open();
        char glance[8];
        source->ReadAt(glance, sizeof glance, std::max<int64_t>(1, content.size() - 8));
        std::string bytes, buffer(piece, '\0');
        for (std::ptrdiff_t got; (got = source->Read(buffer.data(), 1 + random() % piece)) > 0;)
            bytes.append(buffer.data(), static_cast<size_t>(got));
        const bool single = files.FinishIndexWhileRead();
        ASSERT_EQ(single, expected.size() == 1);
        if (single) {
            EXPECT_EQ(bytes, expected[0]);
            const records::RecordReport report = files.Report();
            EXPECT_EQ(report.characters, reports[0].characters);
            EXPECT_EQ(report.bases, reports[0].bases);
            EXPECT_EQ(report.skipped, reports[0].skipped);
            EXPECT_EQ(report.problem, reports[0].problem);
        } else {
            // The record stands as before: the line-by-line index takes it.
            ASSERT_TRUE(files.Index());
            EXPECT_EQ(ReadAll(*files.Open()), expected[0]);
        }
    }
    // Indexed by the threads of a reader that takes its chunks as they are read: they tile
    // the sequence lines up to the chunk that holds "//".
    for (const int threads : {2, 8}) {
        for (const size_t chunk_bytes : {size_t{1}, size_t{3}, size_t{64}, size_t{1} << 20}) {
            SCOPED_TRACE("handed over on " + std::to_string(threads) + " threads, chunks of " +
                         std::to_string(chunk_bytes));
            const auto input = input::MemorySource("in", content);
            records::RecordFiles files(*input);
            ASSERT_TRUE(files.Start());
            ASSERT_TRUE(files.Next());
            if (!files.IndexWhileCounted(threads, chunk_bytes)) continue;
            std::mutex mutex;
            std::map<size_t, std::pair<int64_t, std::string>> pieces;
            std::vector<std::thread> readers;
            for (int t = 0; t < threads; ++t) {
                readers.emplace_back([&] {
                    for (records::SingleGenBankChunks::Piece piece;
                         files.CountingChunks()->Next(piece);) {
                        const std::lock_guard lock(mutex);
                        pieces[piece.index] = {piece.start.offset,
                                               std::string(piece.bytes, piece.size)};
                    }
                });
            }
            for (std::thread& reader : readers) reader.join();
            const bool single = files.FinishIndexWhileCounted();
            ASSERT_EQ(single, expected.size() == 1);
            if (!single) continue;
            const records::RecordReport report = files.Report();
            EXPECT_EQ(report.characters, reports[0].characters);
            EXPECT_EQ(report.skipped, reports[0].skipped);
            EXPECT_EQ(report.problem, reports[0].problem);
            std::string tiled;
            for (const auto& [index, piece] : pieces) {
                EXPECT_EQ(piece.first,
                          static_cast<int64_t>(pieces.begin()->second.first + tiled.size()));
                tiled += piece.second;
            }
            const int64_t first = pieces.empty() ? 0 : pieces.begin()->second.first;
            const int64_t stop = files.CountingRest() ? files.CountingRest()->offset
                                                      : static_cast<int64_t>(content.size());
            if (!pieces.empty()) EXPECT_EQ(tiled, content.substr(first, stop - first));
        }
    }
    if (content.size() >= 2) {
        // A reading that stops early indexes nothing.
        const auto input = input::MemorySource("in", content);
        records::RecordFiles files(*input);
        ASSERT_TRUE(files.Start());
        ASSERT_TRUE(files.Next());
        ASSERT_TRUE(files.IndexWhileRead());
        std::string half(content.size() / 2, '\0');
        files.Open()->ReadAt(half.data(), half.size(), 0);
        EXPECT_FALSE(files.FinishIndexWhileRead());
        ASSERT_TRUE(files.Index());
        EXPECT_EQ(ReadAll(*files.Open()), expected[0]);
    }
    for (const int threads : {1, 8}) {
        for (const size_t chunk_bytes : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64},
                                         records::kSingleRecordChunkBytes}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " +
                         std::to_string(chunk_bytes));
            const auto input = input::MemorySource("in", content);
            records::RecordFiles files(*input);
            ASSERT_TRUE(files.Start());
            ASSERT_TRUE(files.Next());
            const bool single = files.IndexOnThreads(threads, chunk_bytes);
            ASSERT_FALSE(files.Failed());
            ASSERT_EQ(single, expected.size() == 1);
            if (!single) continue;
            EXPECT_EQ(ReadAll(*files.Open()), expected[0]);
            const records::RecordReport report = files.Report();
            EXPECT_EQ(report.info.name, reports[0].info.name);
            EXPECT_EQ(report.characters, reports[0].characters);
            EXPECT_EQ(report.bases, reports[0].bases);
            EXPECT_EQ(report.skipped, reports[0].skipped);
            EXPECT_EQ(report.problem, reports[0].problem);
            EXPECT_FALSE(files.Next());
        }
    }
}

TEST(RecordFiles, SingleRecordReadingAgreesAtEveryChunkEnd) {
    const std::string far_slash = std::string(1030, ' ') + "//\n";
    const std::vector<std::string> cases = {
        "LOCUS       ONE 3 bp\nORIGIN\n        1 aCg tt\n       61 nnr\n//\n",
        // A line that ends in a number makes the next line's first token a group.
        "LOCUS A\nORIGIN\n  1 acg 7\n-cgt acg\n 1 acg 61\n\n  tt\n  9\n*ga\n//\nafter 1\n",
        // The sequence lines end at the first line whose first token is "//", as far as the
        // start of a line is looked at.
        "LOCUS A\nORIGIN\n 1 ac//gt\n  //x\n 2 gg\n \t// tail\n 3 cc\n//\n",
        "LOCUS A\nORIGIN\n 1 acgt\n" + far_slash + " 2 gg\n",
        // The only LOCUS line may come after the sequence; no line feed at the end.
        "ORIGIN\n  1 acgt\r\n 61 tt\r\nLOCUS  LATE 6 bp\r\n 2 aa",
        "LOCUS A\nDEFINITION none\n",
        "LOCUS A\nORIGIN",
        "LOCUS A\nORIGIN\n",
        "LOCUS A\nORIGIN\n1\n2\n3 acg\n",
        // Two records, or a second LOCUS line anywhere: several records.
        "LOCUS A\nORIGIN\n 1 a\n//\nLOCUS B\nORIGIN\n 1 c\n//\n",
        "LOCUS A\nORIGIN\n 1 a\nLOCUS\n 2 c\n",
        "LOCUS A\nORIGIN\n 1 a\nLOCUSX\n 2 c\n",
    };
    for (const std::string& content : cases) ExpectSingleRecordReadingAgrees(content);
    std::mt19937 random(20261223);
    for (int genbank = 0; genbank < 150;) {
        const std::string content = RandomFile(random);
        if (content.find("ORIGIN") == std::string::npos) continue;
        ExpectSingleRecordReadingAgrees(content);
        ++genbank;
    }
}

}  // namespace
