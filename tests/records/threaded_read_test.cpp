// Reading on several threads must give the sink and the report exactly what reading on one
// thread gives, wherever the chunk edges fall.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "input/decompressor.h"
#include "input/memory_source.h"
#include "records/read_records.h"
#include "tests/input/compressors.h"

namespace {

// A memory source that counts the reads at an offset, which only the threads make.
class CountingSource : public input::Source {
  public:
    CountingSource(const std::string& name, const std::string& bytes)
        : Source(name), inner_(input::MemorySource(name, bytes)) {}
    std::ptrdiff_t Read(char* buffer, std::size_t n) override { return inner_->Read(buffer, n); }
    bool Seekable() const override { return true; }
    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        ++reads_at;
        return inner_->ReadAt(buffer, n, offset);
    }
    std::atomic<int> reads_at{0};

  private:
    std::unique_ptr<input::Source> inner_;
};

// Every sink call, in order, as text: "B name#index", "C characters", "E".
class CallLog : public records::SequenceSink {
  public:
    void BeginRecord(const records::RecordInfo& info) override {
        calls.push_back("B " + info.name + "#" + std::to_string(info.index));
        calls.push_back("C ");
    }
    // Characters are kept per record, however they were split over the calls.
    void Characters(const char* p, std::size_t n) override {
        ASSERT_FALSE(calls.empty());
        ASSERT_GT(n, 0u);
        calls.back().append(p, n);
    }
    void EndRecord() override { calls.push_back("E"); }
    std::vector<std::string> calls;
};

std::string Describe(const records::ReadReport& report) {
    std::string text = "error=" + report.error + " malformed=" + std::to_string(report.malformed) +
                       " format=" + std::to_string(int(report.format));
    for (const records::RecordReport& r : report.records)
        text += "\n" + r.info.name + "#" + std::to_string(r.info.index) +
                " c=" + std::to_string(r.characters) + " b=" + std::to_string(r.bases) +
                " n=" + std::to_string(r.skipped.n) +
                " l=" + std::to_string(r.skipped.other_letters) +
                " o=" + std::to_string(r.skipped.other_characters) + " p=" + r.problem;
    return text;
}

// Random files of each format, with the layouts that cross chunk edges in interesting ways.
class FileMaker {
  public:
    explicit FileMaker(unsigned seed) : random_(seed) {}

    std::string Fasta() {
        std::string out;
        const bool crlf = Chance(4);
        const int records = Pick(1, 6);
        for (int r = 0; r < records; ++r) {
            out += ">";
            if (!Chance(8)) out += Word();
            if (Chance(3)) out += " some description " + Word();
            if (Chance(20)) out += std::string(1100, 'x');  // A name past what is looked at.
            out += crlf ? "\r\n" : "\n";
            const int lines = Pick(0, 6);
            for (int l = 0; l < lines; ++l) {
                out += SequenceLine(true);
                if (Chance(10)) out += ">not a header";
                out += crlf ? "\r\n" : "\n";
            }
        }
        if (Chance(3) && !out.empty()) out.pop_back();  // No line end at the end.
        return out;
    }

    std::string Bare() {
        std::string out;
        const int lines = Pick(1, 12);
        for (int l = 0; l < lines; ++l) out += SequenceLine(Chance(15)) + "\n";
        if (Chance(3)) out.pop_back();
        return out;
    }

    // Blank lines and blanks before an ID line, records that do not begin with one or that
    // are named by a later one, no SQ line, no "//" at the end, position numbers.
    std::string Embl() {
        std::string out;
        const int records = Pick(1, 4);
        for (int r = 0; r < records; ++r) {
            if (Chance(3)) out += Chance(2) ? "\n" : " \n\t  ";
            if (Chance(8)) out += "XX\n";
            out += "ID   " + (Chance(8) ? "" : Word() + ";") + " SV 1; linear\nXX\n";
            if (!Chance(10)) out += "SQ   Sequence\n";
            int position = 0;
            for (int l = Pick(0, 5); l > 0; --l) {
                const std::string line = SequenceLine(Chance(3));
                position += static_cast<int>(line.size());
                out += "     " + line + "   " + std::to_string(position) + "\n";
                if (Chance(15)) out += "ID   " + Word() + ";\n";
            }
            if (!(r == records - 1 && Chance(5))) out += Chance(5) ? "// x\n" : "//\n";
        }
        return out;
    }

    // Sequence before the first LOCUS line, LOCUS lines without a name, lines that end in a
    // number, that begin with digits, lines "//" and others that only look like one, ORIGIN
    // and LOCUS among the sequence lines, CR LF.
    std::string GenBank() {
        const std::string eol = Chance(4) ? "\r\n" : "\n";
        std::string out;
        if (Chance(5)) out += "ORIGIN" + eol + "  1 " + SequenceLine(false) + eol;
        const int records = Pick(1, 4);
        for (int r = 0; r < records; ++r) {
            out += "LOCUS       " + (Chance(8) ? "" : Word()) + "   10 bp" + eol;
            out += "DEFINITION  x." + eol;
            if (!Chance(8)) out += (Chance(5) ? "  ORIGIN   here" : "ORIGIN") + eol;
            int position = 1;
            for (int l = Pick(0, 5); l > 0; --l) {
                out += "  " + std::to_string(position);
                for (int g = Pick(1, 6); g > 0; --g) {
                    const std::string group = SequenceLine(false);
                    out += " " + (group.empty() ? "a" : group);
                    position += 10;
                }
                if (Chance(6)) out += " 77";
                if (Chance(10)) out += eol + "12ac" + eol + "-cgt";
                if (Chance(15)) out += eol + " ORIGIN acgt";
                if (Chance(15)) out += eol + "  //x  " + eol + "ac//gt";
                if (Chance(25)) out += eol + "LOCUS";
                out += eol;
            }
            out += std::string(Chance(3) ? "//" : Chance(2) ? " // x" : "") + eol;
            if (Chance(4)) out += "after the sequence 12" + eol;
        }
        return out;
    }

    // Reads of four lines and of several, CR LF, '+' with the name again, quality lines that
    // begin with '@' or '+', empty reads, blank lines between reads; now and then a fault:
    // a quality one character short or long, a missing '+' line, a line not '@', a cut end.
    std::string Fastq() {
        const std::string eol = Chance(4) ? "\r\n" : "\n";
        std::string out;
        const int reads = Pick(1, 8);
        for (int r = 0; r < reads; ++r) {
            if (Chance(8)) out += eol;
            const std::string name = Word();
            out += (Chance(25) ? "" : "@") + name + (Chance(3) ? " desc" : "") + eol;
            const std::string sequence = Chance(10) ? "" : SequenceLine(Chance(10));
            std::size_t length = sequence.size();
            const int pieces = Chance(3) ? Pick(2, 4) : 1;
            for (std::size_t at = 0, step = sequence.size() / pieces + 1; at < sequence.size();
                 at += step)
                out += sequence.substr(at, step) + eol;
            if (sequence.empty() && Chance(2)) out += eol;
            if (Chance(30)) continue;  // No '+' line.
            out += (Chance(3) ? "+" + name : "+") + eol;
            if (Chance(20)) length += Chance(2) ? 1 : -1;
            std::string quality;
            for (std::size_t i = 0; i < length && length < 1000; ++i)
                quality += static_cast<char>(Chance(10) ? "@+"[Pick(0, 1)] : Pick(33, 73));
            const int quality_pieces = Chance(3) ? Pick(2, 4) : 1;
            for (std::size_t at = 0, step = quality.size() / quality_pieces + 1;
                 at < quality.size(); at += step)
                out += quality.substr(at, step) + eol;
        }
        if (Chance(6) && !out.empty())
            out.resize(out.size() - static_cast<std::size_t>(Pick(1, 3)));
        return out;
    }

  private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(int one_in) { return Pick(1, one_in) == 1; }
    std::string Word() { return "r" + std::to_string(Pick(0, 99999)); }

    // Letters of both cases with runs of N; now and then a gap or digit when `with_others`.
    std::string SequenceLine(bool with_others) {
        static const char kLetters[] = "acgtACGTnNRYkU";
        std::string line;
        for (int i = Pick(0, 70); i > 0; --i) {
            if (Chance(25)) {
                line.append(static_cast<std::size_t>(Pick(1, 12)), Chance(2) ? 'N' : 'n');
            } else if (with_others && Chance(15)) {
                line += "-*.0 9\t"[Pick(0, 6)];
            } else {
                line += kLetters[Pick(0, 13)];
            }
        }
        return line;
    }

    std::mt19937 random_;
};

TEST(ThreadedRead, AgreesWithOneThreadOnRandomFiles) {
    FileMaker maker(20261222);
    for (int file = 0; file < 300; ++file) {
        std::string content;
        switch (file % 5) {
            case 4:
                content = maker.Fastq();
                break;
            case 0:
                content = maker.Fasta();
                break;
            case 1:
                content = maker.Bare();
                break;
            case 2:
                content = maker.Embl();
                break;
            default:
                content = maker.GenBank();
                break;
        }
        SCOPED_TRACE(content);
        CallLog one_thread;
        const auto whole = input::MemorySource("dir/file.seq", content);
        const records::ReadReport expected =
            records::ReadRecords(*whole, one_thread, records::ReadOptions{1});
        const bool read_on_threads =
            !content.empty() && (file % 5 % 4 != 0 || content[0] == '>' || content[0] == '@') &&
            expected.error.empty();
        // Reads of low quality are masked alike on one thread and on many.
        const int min_quality = file % 5 == 4 && file % 2 == 0 ? 20 : 0;
        CallLog masked_one_thread;
        const records::ReadReport masked_expected =
            records::ReadRecords(*input::MemorySource("dir/file.seq", content), masked_one_thread,
                                 records::ReadOptions{1, records::kRecordChunkBytes, min_quality});
        for (const int threads : {7, 9}) {
            for (const std::size_t chunk_bytes : {1, 2, 3, 5, 8, 13, 64, 700}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " +
                             std::to_string(chunk_bytes));
                CountingSource source("dir/file.seq", content);
                CallLog many_threads;
                const records::ReadReport report = records::ReadRecords(
                    source, many_threads, records::ReadOptions{threads, chunk_bytes});
                ASSERT_EQ(Describe(report), Describe(expected));
                ASSERT_EQ(many_threads.calls, one_thread.calls);
                if (chunk_bytes == 13) {
                    // Records handed out as they end are those the report would hold.
                    CountingSource again("dir/file.seq", content);
                    CallLog log;
                    records::ReadOptions options{threads, chunk_bytes};
                    records::ReadReport handed;
                    options.each_record = [&](records::RecordReport&& record) {
                        handed.records.push_back(std::move(record));
                    };
                    records::ReadReport kept = records::ReadRecords(again, log, options);
                    EXPECT_TRUE(kept.records.empty());
                    EXPECT_EQ(kept.record_count, static_cast<int64_t>(handed.records.size()));
                    kept.records = std::move(handed.records);
                    ASSERT_EQ(Describe(kept), Describe(expected));
                }
                if (min_quality > 0) {
                    CountingSource again("dir/file.seq", content);
                    CallLog masked;
                    const records::ReadReport masked_report = records::ReadRecords(
                        again, masked, records::ReadOptions{threads, chunk_bytes, min_quality});
                    ASSERT_EQ(Describe(masked_report), Describe(masked_expected));
                    ASSERT_EQ(masked.calls, masked_one_thread.calls);
                }
                if (read_on_threads && content.size() > 2 * chunk_bytes) {
                    EXPECT_GT(source.reads_at, 0);
                }
            }
        }
    }
}

}  // namespace

namespace {

// The chunks of a FASTA or bare file are read once each, with one more read for the end of a
// chunk's last line and a few past the input's end: none is read again, as a GenBank or EMBL
// chunk is when the chunk before ends in another state than it was read in.
TEST(ThreadedRead, ReadsEachChunkOfLettersOnce) {
    std::string letters;
    for (int line = 0; line < 3000; ++line) letters += std::string(59, "acgt"[line % 4]) + "\n";
    for (const std::string& content : {">a\n" + letters + ">b\n" + letters, letters}) {
        CountingSource source("in", content);
        CallLog log;
        const std::size_t chunk_bytes = 4096;
        const records::ReadReport report =
            records::ReadRecords(source, log, records::ReadOptions{4, chunk_bytes});
        ASSERT_EQ(report.error, "");
        const int chunks = static_cast<int>((content.size() + chunk_bytes - 1) / chunk_bytes);
        EXPECT_GE(source.reads_at, chunks);
        EXPECT_LT(source.reads_at, 3 * chunks);
    }
}

}  // namespace

namespace {

// Reads `content` on 1 and 9 threads with every chunk size and line cut given, expecting what
// the reading in order gave.
void ExpectCutReadingAgrees(const std::string& content, std::vector<std::size_t> line_cuts,
                            std::vector<std::size_t> chunk_sizes,
                            const records::ReadReport& expected, const CallLog& one_thread) {
    for (const std::size_t line_cut_bytes : line_cuts) {
        for (const std::size_t chunk_bytes : chunk_sizes) {
            for (const int threads : {1, 9}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " +
                             std::to_string(chunk_bytes) + ", lines cut at " +
                             std::to_string(line_cut_bytes));
                CountingSource source("dir/file.seq", content);
                CallLog log;
                records::ReadOptions options{threads, chunk_bytes};
                options.line_cut_bytes = line_cut_bytes;
                const records::ReadReport report = records::ReadRecords(source, log, options);
                ASSERT_EQ(Describe(report), Describe(expected));
                ASSERT_EQ(log.calls, one_thread.calls);
            }
        }
    }
}

// Lines longer than the cut are cut between chunks inside the line: a chunk that begins
// inside a sequence line or a header line gives what reading in order gives, whatever the
// chunk and cut sizes. Long header lines are named by their first bytes alone.
TEST(ThreadedRead, CutsLongLinesWithTheResultOfOneThread) {
    const std::string long_letters = std::string(300, 'a') + "cgtNNRy" + std::string(200, 'T');
    const std::string long_line = long_letters + "x-9";  // Other characters are dropped.
    const std::string long_name = std::string(2000, 'h') + " >x acgt";
    const std::vector<std::string> contents = {
        long_letters,
        long_letters + "\n",
        "acg\n" + long_letters + "\nttt\n" + long_letters,
        ">a\n" + long_line + "\n>b desc\nac\n" + long_letters + ">not\n",
        ">" + long_name + "\n" + long_line + "\n>" + long_name + "\n\n>c\nacgt",
        ">" + long_name,
        ">a\r\n" + long_letters + "\r\n>" + long_name + "\r\nacgt\r\n",
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content.substr(0, 40));
        CallLog one_thread;
        const auto whole = input::MemorySource("dir/file.seq", content);
        const records::ReadReport expected =
            records::ReadRecords(*whole, one_thread, records::ReadOptions{1});
        ASSERT_EQ(expected.error, "");
        ExpectCutReadingAgrees(content, {1, 2, 7, 64, 1000}, {1, 3, 8, 64, 700}, expected,
                               one_thread);
    }
}

}  // namespace

namespace {

// Files of many records, read on threads in chunks of every size from one byte: records that
// begin and end inside a chunk, many in one chunk, a LOCUS or ID line cut by a chunk's edge,
// 10,000 records of a few bytes, given exactly as reading in order gives them; and the same
// files compressed as BGZF (decompressed on threads, seekable) and as plain gzip (a stream).
struct ManyRecords {
    const char* name;
    std::string content;
    friend void PrintTo(const ManyRecords& c, std::ostream* out) { *out << c.name; }
};

std::string GenBankRecords(int records, int letters) {
    std::string out;
    for (int r = 0; r < records; ++r) {
        out += "LOCUS       g" + std::to_string(r) + " " + std::to_string(letters) +
               " bp    DNA\nDEFINITION  record " + std::to_string(r) + ".\nORIGIN\n";
        for (int at = 0; at < letters; at += 60) {
            out += std::string(9 - std::to_string(at + 1).size(), ' ') + std::to_string(at + 1);
            for (int g = at; g < std::min(letters, at + 60); g += 10) {
                out += ' ';
                for (int i = g; i < std::min(letters, g + 10); ++i) out += "acgtn"[(i * 7 + r) % 5];
            }
            out += "\n";
        }
        out += "//\n";
    }
    return out;
}

std::string EmblRecords(int records, int letters) {
    std::string out;
    for (int r = 0; r < records; ++r) {
        out += "ID   e" + std::to_string(r) + "; SV 1; linear; DNA; STD; UNC; " +
               std::to_string(letters) + " BP.\nXX\nSQ   Sequence " + std::to_string(letters) +
               " BP;\n";
        for (int at = 0; at < letters; at += 60) {
            out += "    ";
            for (int i = at; i < std::min(letters, at + 60); ++i) {
                if ((i - at) % 10 == 0) out += ' ';
                out += "acgtr"[(i * 3 + r) % 5];
            }
            out += "   " + std::to_string(std::min(letters, at + 60)) + "\n";
        }
        out += "//\n";
    }
    return out;
}

class ManyRecordFiles : public testing::TestWithParam<ManyRecords> {};

TEST_P(ManyRecordFiles, AgreeWithOneThreadAtEveryChunkSize) {
    const std::string& content = GetParam().content;
    CallLog one_thread;
    const records::ReadReport expected = records::ReadRecords(
        *input::MemorySource("dir/file.seq", content), one_thread, records::ReadOptions{1});
    ASSERT_EQ(expected.error, "");
    ASSERT_GT(expected.record_count, 1);
    for (const std::size_t chunk_bytes : {1, 5, 64, 333, 4096, 1 << 20}) {
        // Chunks of a byte are many for 10,000 records: one thread count does for them.
        for (const int threads : {1, 4, 9}) {
            if (chunk_bytes == 1 && threads != 9 && content.size() > 100000) continue;
            SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " +
                         std::to_string(chunk_bytes));
            CountingSource source("dir/file.seq", content);
            CallLog log;
            const records::ReadReport report =
                records::ReadRecords(source, log, records::ReadOptions{threads, chunk_bytes});
            ASSERT_EQ(Describe(report), Describe(expected));
            ASSERT_EQ(log.calls, one_thread.calls);
        }
    }
    for (const auto& [form, compressed] :
         {std::pair{"bgzf", compressors::Bgzf(content)}, {"gzip", compressors::Gzip(content)}}) {
        for (const int threads : {1, 9}) {
            SCOPED_TRACE(std::string(form) + " on " + std::to_string(threads) + " threads");
            auto source = input::Decompressing(input::MemorySource("dir/file.seq", compressed));
            CallLog log;
            const records::ReadReport report = records::ReadRecords(
                *source, log, records::ReadOptions{threads, 4096});
            ASSERT_EQ(Describe(report), Describe(expected));
            ASSERT_EQ(log.calls, one_thread.calls);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ManyRecordFiles,
    testing::Values(ManyRecords{"genbank_of_varied_records",
                                GenBankRecords(3, 700) + GenBankRecords(20, 33) +
                                    GenBankRecords(2, 5000)},
                    ManyRecords{"genbank_of_10000_tiny_records", GenBankRecords(10000, 4)},
                    ManyRecords{"embl_of_varied_records",
                                EmblRecords(3, 700) + EmblRecords(20, 33) + EmblRecords(2, 5000)},
                    ManyRecords{"embl_of_10000_tiny_records", EmblRecords(10000, 4)},
                    ManyRecords{"fasta_of_10000_tiny_records",
                                [] {
                                    std::string out;
                                    for (int r = 0; r < 10000; ++r)
                                        out += ">f" + std::to_string(r) + " x\nacg" +
                                               "tn"[r % 2] + "\n";
                                    return out;
                                }()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Lines of every format but FASTQ are cut inside when they are longer than the cut: inside
// base groups, position numbers, LOCUS, ID and header lines, "//" lines and the blanks
// between EMBL records, each chunk gives what reading in order gives.
TEST(ThreadedRead, CutsLinesOfEveryFormatWithTheResultOfOneThread) {
    FileMaker maker(20270105);
    for (int file = 0; file < 160; ++file) {
        const std::string content = file % 4 == 0   ? maker.GenBank()
                                    : file % 4 == 1 ? maker.Embl()
                                    : file % 4 == 2 ? maker.Fasta()
                                                    : maker.Bare();
        SCOPED_TRACE(content);
        CallLog one_thread;
        const records::ReadReport expected = records::ReadRecords(
            *input::MemorySource("dir/file.seq", content), one_thread, records::ReadOptions{1});
        ExpectCutReadingAgrees(content, {1, 3, 30}, {1, 5, 64}, expected, one_thread);
    }
}

}  // namespace
