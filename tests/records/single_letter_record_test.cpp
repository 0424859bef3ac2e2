// A FASTA input whose first byte opens a record, or an EMBL or bare input of one record, read
// on several threads: the layout of each record read back at any offset, from several threads
// at once, is byte for byte the layout that the record streamed in order gives, and the
// report is the same; another input of several records is left to the line-by-line reading,
// which goes on from where the threads stopped.
#include "records/single_letter_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "input/memory_source.h"
#include "records/fasta_records.h"
#include "records/letter_index.h"
#include "records/record_files.h"
#include "tests/support/read_all.h"

namespace {

std::string ReadAll(input::Source& source) { return test_support::ReadAll(source, 777); }

// Random FASTA, EMBL and bare files, mostly of one record, with what makes letters hard to
// find: soft-masked runs, N runs, CR LF, digits, blanks, '-', '*' and '.' in sequence lines,
// '>' inside lines, EMBL numbers at line ends, a missing last line feed.
class LetterFileMaker {
  public:
    explicit LetterFileMaker(unsigned seed) : random_(seed) {}

    std::string Make(int kind) {
        eol_ = Chance(4) ? "\r\n" : "\n";
        std::string file;
        switch (kind) {
            case 0:
                if (Chance(8)) file += eol_ + "  " + eol_;
                for (int r = Chance(5) ? 2 : 1; r > 0; --r) {
                    file +=
                        ">" + (Chance(8) ? "" : Word()) + (Chance(3) ? " some text" : "") + eol_;
                    for (int l = Pick(0, 8); l > 0; --l) {
                        file += Line(true, Pick(0, 120));
                        if (Chance(12)) file += ">x";
                        file += eol_;
                    }
                }
                break;
            case 1:
                for (int r = Chance(6) ? 2 : 1; r > 0; --r) {
                    file += "ID   " + Word() + "; SV 1; linear" + eol_ + "XX" + eol_ +
                            "SQ   Sequence" + eol_;
                    int position = 0;
                    for (int l = Pick(0, 6); l > 0; --l) {
                        const std::string line = Line(Chance(3), Pick(0, 70));
                        position += static_cast<int>(line.size());
                        file += "     " + line + "   " + std::to_string(position) + eol_;
                    }
                    if (Chance(10)) file += "ID   inside" + eol_ + "     acgt" + eol_;
                    if (!Chance(8)) file += "//" + std::string(Chance(3) ? " x" : "") + eol_;
                    if (Chance(3)) file += eol_ + " \t" + eol_;
                }
                break;
            default:
                for (int l = Pick(1, 10); l > 0; --l) file += Line(false, Pick(0, 90)) + eol_;
                break;
        }
        if (Chance(3) && !file.empty() && file.back() == '\n') file.pop_back();
        return file;
    }

    // One record of `letters` letters in lines of 61 to 80, for the index's strides and the
    // layout's pieces.
    std::string Large(int kind, int letters) {
        eol_ = "\n";
        std::string file = kind == 0 ? ">large" + eol_ : kind == 1 ? "ID   L;\nSQ   x\n" : "";
        for (int done = 0; done < letters;) {
            const int width = std::min(Pick(61, 80), letters - done);
            file += Line(kind == 0, width) + (kind == 1 ? " 1234" : "") + eol_;
            done += width;
        }
        return file + (kind == 1 ? "//\n" : "");
    }

  private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(int one_in) { return Pick(1, one_in) == 1; }
    std::string Word() { return "r" + std::to_string(Pick(0, 99999)); }

    // Letters of both cases, in soft-masked and N runs; now and then another character.
    std::string Line(bool with_others, int length) {
        static const char kUpper[] = "ACGTACGTRYKMU";
        std::string line;
        while (static_cast<int>(line.size()) < length) {
            if (Chance(30)) {
                line.append(static_cast<size_t>(Pick(1, 30)), Chance(2) ? 'N' : 'n');
            } else if (Chance(20)) {
                for (int i = Pick(1, 25); i > 0; --i) line += "acgt"[Pick(0, 3)];
            } else if (with_others && Chance(25)) {
                line += "-*.0 9\t"[Pick(0, 6)];
            } else {
                line += kUpper[Pick(0, 12)];
            }
        }
        line.resize(static_cast<size_t>(length));
        return line;
    }

    std::mt19937 random_;
    std::string eol_;
};

void ExpectSameReport(const records::RecordReport& got, const records::RecordReport& expected) {
    EXPECT_EQ(got.info.name, expected.info.name);
    EXPECT_EQ(got.info.index, expected.info.index);
    EXPECT_EQ(got.characters, expected.characters);
    EXPECT_EQ(got.bases, expected.bases);
    EXPECT_EQ(got.skipped, expected.skipped);
    EXPECT_EQ(got.problem, expected.problem);
}

// Reads random pieces of `source` on four threads at once; each must be the same piece of
// `expected`.
void ExpectPiecesOnThreads(input::Source& source, const std::string& expected, unsigned seed) {
    std::vector<std::string> faults(4);
    std::vector<std::thread> readers;
    for (unsigned t = 0; t < faults.size(); ++t) {
        readers.emplace_back([&, t] {
            std::mt19937 random(seed + t);
            std::vector<char> buffer(70000);
            for (int i = 0; i < 60 && faults[t].empty(); ++i) {
                const size_t offset = random() % expected.size();
                const size_t n = 1 + random() % (i % 3 == 0 ? buffer.size() : 200);
                const std::ptrdiff_t got =
                    source.ReadAt(buffer.data(), n, static_cast<int64_t>(offset));
                const std::string want = expected.substr(offset, n);
                if (got != static_cast<std::ptrdiff_t>(want.size()) ||
                    std::string(buffer.data(), want.size()) != want)
                    faults[t] = "at " + std::to_string(offset) + ", " + std::to_string(n);
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    for (const std::string& fault : faults) EXPECT_EQ(fault, "");
}

void ExpectReadingOnThreadsAgrees(const std::string& content) {
    SCOPED_TRACE(content.size() < 3000 ? content : content.substr(0, 300));
    std::vector<std::string> expected;
    std::vector<records::RecordReport> reports;
    {
        const auto input = input::MemorySource("in", content);
        records::RecordFiles files(*input);
        if (!files.Start()) return;  // No sequence file.
        ASSERT_NE(files.format(), records::Format::kGenBank);
        while (files.Next()) {
            expected.push_back(ReadAll(*files.Stream()));
            reports.push_back(files.Report());
        }
        ASSERT_FALSE(files.Failed());
    }
    for (const int threads : {1, 8}) {
        for (const size_t chunk_bytes :
             {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, records::kLetterChunkBytes}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " +
                         std::to_string(chunk_bytes));
            const auto input = input::MemorySource("in", content);
            records::RecordFiles files(*input);
            ASSERT_TRUE(files.Start());
            ASSERT_TRUE(files.Next());
            const bool fasta = files.format() == records::Format::kFasta && content[0] == '>';
            // Whatever the threads read, the records read on from there are the same.
            size_t record = 0;
            do {
                ASSERT_LT(record, expected.size());
                const bool on_threads = files.IndexOnThreads(threads, chunk_bytes);
                ASSERT_FALSE(files.Failed());
                // A FASTA file whose first byte opens a record, and any other of one record
                // with letters, is read on the threads; another of several records is not.
                if (fasta || (expected.size() == 1 && reports[0].characters > 0)) {
                    ASSERT_TRUE(on_threads);
                } else if (expected.size() > 1) {
                    ASSERT_FALSE(on_threads);
                }
                if (!on_threads) {
                    ASSERT_TRUE(files.Index());
                }
                const auto source = files.Open();
                ASSERT_EQ(ReadAll(*source), expected[record]);
                ExpectSameReport(files.Report(), reports[record]);
                if (on_threads && chunk_bytes == 7)
                    ExpectPiecesOnThreads(*source, expected[record],
                                          static_cast<unsigned>(content.size()));
                ++record;
            } while (files.Next());
            EXPECT_EQ(record, expected.size());
        }
    }
}

TEST(LetterRecordsOnThreads, ReadAsTheStreamedLayoutAtEveryChunkEnd) {
    const std::vector<std::string> cases = {
        ">one\nACGTN\nnnac\n",
        ">one\r\nAC-GT*N.\r\n12 3\r\n",
        ">a\n>b\nAC\n",
        ">a\nAC\n>b\n",
        "\n\n>a desc\nAC\nGT",
        ">a\n",
        ">a\n\n",
        "ID   E1;\nSQ   Sequence\n     acgtacgtac ggg        13\n//\n\n \n",
        "ID   E1;\nSQ   Sequence\n     acgt 4\n//\nID   E2;\nSQ\n     gg 2\n//\n",
        "ID   E1;\nSQ   Sequence\n     acgt 4\n//\nx",
        "ID   E1;\nSQ   Sequence\n     acgt 4\nID   E2;\n     cc\n",
        "ID   E1;\nSQ   Sequence\n     acgt 4\n//",
        "ID   E1;\nSQ   Sequence\n     acgt 4\n/\n/x\nIDx\n",
        "ID   E1;\nSQ   Sequence\n//\n",
        "acgtACGTnnNN\n  ryk\n\n",
        "acgt",
    };
    for (const std::string& content : cases) ExpectReadingOnThreadsAgrees(content);
    LetterFileMaker maker(20261222);
    for (int file = 0; file < 240; ++file) ExpectReadingOnThreadsAgrees(maker.Make(file % 3));
    for (int kind = 0; kind < 3; ++kind) ExpectReadingOnThreadsAgrees(maker.Large(kind, 600000));
    ExpectReadingOnThreadsAgrees(maker.Large(0, 300000) + maker.Large(0, 70001) + ">tiny\nAC\n" +
                                 maker.Large(0, 100000));
}

TEST(LetterIndex, FindsAnyLetterFromAnyStride) {
    LetterFileMaker maker(7);
    const std::string content = maker.Large(0, 20000);
    const size_t sequence_begin = content.find('\n') + 1;
    std::string letters;
    for (size_t i = sequence_begin; i < content.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(content[i])))
            letters += static_cast<char>(std::tolower(static_cast<unsigned char>(content[i])));
    const auto input = input::MemorySource("in", content);
    for (const int64_t stride : {1, 3, 17, 4096, 1 << 20}) {
        SCOPED_TRACE(stride);
        std::string error;
        const auto record = records::ReadSingleLetterRecord(
            *input, records::Format::kFasta, static_cast<int64_t>(sequence_begin),
            static_cast<int64_t>(content.size()), 3, error, 333, stride);
        ASSERT_TRUE(record);
        ASSERT_EQ(record->index.letters, static_cast<int64_t>(letters.size()));
        std::mt19937 random(static_cast<unsigned>(stride));
        records::LetterPlace place;
        std::vector<char> out(letters.size() + 1);
        for (int i = 0; i < 300; ++i) {
            const int64_t first = random() % letters.size();
            const int64_t count = random() % (letters.size() - first + 1);
            // Half of the reads start from the place the read before left.
            records::LetterPlace* const from = i % 2 ? &place : nullptr;
            ASSERT_TRUE(records::FetchLetters(*input, record->index, first, count, out.data(),
                                              error, from, first + count / 2));
            ASSERT_EQ(std::string(out.data(), count), letters.substr(first, count)) << first;
        }
    }
}

}  // namespace

namespace {

// Each record of a FASTA file found on threads, with an index of any stride, gives back any
// stretch of its letters: the letters of its lines, in lower case, as a plain reading finds
// them.
TEST(FastaRecords, IndexEveryRecordAtAnyStride) {
    LetterFileMaker maker(99);
    std::string content;
    for (int r = 0; r < 6; ++r)
        content += r % 2 ? maker.Large(0, 700 + 300 * r) : ">r" + std::to_string(r) + " x\n";
    content += ">last\nAC-gt\r\nNN*ry";
    // The plain reading: a '>' line names a record, and the letters of the others are its.
    std::vector<std::pair<std::string, std::string>> expected;
    for (size_t at = 0; at < content.size();) {
        const size_t end = std::min(content.find('\n', at), content.size());
        const std::string line = content.substr(at, end - at);
        if (line[0] == '>') {
            expected.push_back({line.substr(1, line.find_first_of(" \r") - 1), ""});
        } else {
            for (const char c : line)
                if (std::isalpha(static_cast<unsigned char>(c)))
                    expected.back().second +=
                        static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        at = end + 1;
    }
    const auto input = input::MemorySource("in", content);
    for (const int threads : {1, 4}) {
        for (const size_t chunk_bytes : {size_t{3}, size_t{50}, size_t{4096}}) {
            for (const int64_t stride : {1, 5, 64, 1 << 20}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " +
                             std::to_string(chunk_bytes) + ", stride " + std::to_string(stride));
                records::FastaRecords fasta(*input, threads, chunk_bytes, stride);
                records::IndexedRecord record;
                std::mt19937 random(static_cast<unsigned>(stride));
                for (const auto& [name, letters] : expected) {
                    ASSERT_TRUE(fasta.Next(record));
                    EXPECT_EQ(record.info.name, name);
                    ASSERT_EQ(record.index.letters, static_cast<int64_t>(letters.size()));
                    EXPECT_EQ(record.counts.characters(), record.index.letters);
                    std::vector<char> out(letters.size() + 1);
                    std::string error;
                    for (int i = 0; i < 20 && !letters.empty(); ++i) {
                        const int64_t first = random() % letters.size();
                        const int64_t count = random() % (letters.size() - first + 1);
                        ASSERT_TRUE(records::FetchLetters(*input, record.index, first, count,
                                                          out.data(), error));
                        ASSERT_EQ(std::string(out.data(), count), letters.substr(first, count));
                    }
                }
                EXPECT_FALSE(fasta.Next(record));
                EXPECT_EQ(fasta.error(), "");
            }
        }
    }
}

}  // namespace

namespace {

// A file of many short records, more than the threads hold at once, with a long record now
// and then that runs over several chunks: every record comes out once, in file order, with
// all of its letters, wherever the reading pauses to hand records on.
TEST(FastaRecords, ManyRecordsComeOutInOrderWithAllTheirLetters) {
    constexpr int kRecords = 150000;
    std::string content;
    std::vector<int64_t> letters(kRecords);
    for (int r = 0; r < kRecords; ++r) {
        content += ">r" + std::to_string(r) + "\n";
        letters[r] = r % 9973 == 0 ? 20000 : r % 5;
        for (int64_t written = 0; written < letters[r]; written += 60)
            content += std::string(static_cast<size_t>(std::min<int64_t>(60, letters[r] - written)),
                                   "acgtN"[r % 5]) +
                       "\n";
    }
    const auto input = input::MemorySource("in", content);
    for (const int threads : {1, 4}) {
        for (const size_t chunk_bytes : {size_t{4096}, size_t{1} << 20}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " +
                         std::to_string(chunk_bytes));
            records::FastaRecords fasta(*input, threads, chunk_bytes);
            records::IndexedRecord record;
            for (int r = 0; r < kRecords; ++r) {
                ASSERT_TRUE(fasta.Next(record)) << r;
                ASSERT_EQ(record.info.index, r + 1);
                ASSERT_EQ(record.info.name, "r" + std::to_string(r));
                ASSERT_EQ(record.index.letters, letters[r]) << r;
            }
            EXPECT_FALSE(fasta.Next(record));
            EXPECT_EQ(fasta.error(), "");
        }
    }
}

}  // namespace
