// quorvel-cli kmers from the command line's side: what it writes in each format, the same
// counts as a plain counter for every file format, the same result for every thread count,
// its pictures and its refusals.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "cli/commands.h"
#include "cli_test_support.h"

namespace {

using cli_test::Contents;
using cli_test::WriteFile;
using Counts = std::map<std::string, std::uint64_t>;

cli_test::Outcome Kmers(const std::vector<std::string>& args) {
    return cli_test::Run(RunKmers, args);
}

TEST(KmersCommand, WritesEachFormat) {
    const std::string path = WriteFile("small.fa", ">one first\nACGTACGTNNacgt\n>two\nttttgggg\n");
    EXPECT_EQ(Kmers({path, "-k", "3", "--format", "tsv", "--top", "3"}).out,
              "file\tkmer\tcount\tfrequency\n"
              "# file=" +
                  path +
                  "\twords=14\tdistinct=8\tskipped=4\tentropy_bits=2.8423709931771084\tk=3\t"
                  "step=1\tcanonical=false\tcomplete=false\n" +
                  path + "\tacg\t3\t0.21428571428571427\n" + path +
                  "\tcgt\t3\t0.21428571428571427\n" + path + "\tggg\t2\t0.14285714285714285\n");
    EXPECT_EQ(
        Kmers({path, "-k2", "--format", "json", "--per-record", "--min-count", "3"}).out,
        "{\"file\": \"" + path +
            "\", \"record\": \"one\", \"index\": 1, \"k\": 2, \"step\": 1, "
            "\"canonical\": false, \"words\": 10, \"distinct\": 4, \"skipped\": 3, "
            "\"entropy_bits\": 1.8954618442383218, \"complete\": false, \"rows\": [{\"kmer\": "
            "\"ac\", "
            "\"count\": 3, \"frequency\": 0.3}, {\"kmer\": \"cg\", \"count\": 3, \"frequency\": "
            "0.3}, {\"kmer\": \"gt\", \"count\": 3, \"frequency\": 0.3}]}\n"
            "{\"file\": \"" +
            path +
            "\", \"record\": \"two\", \"index\": 2, \"k\": 2, \"step\": 1, "
            "\"canonical\": false, \"words\": 7, \"distinct\": 3, \"skipped\": 0, "
            "\"entropy_bits\": 1.4488156357251845, \"complete\": false, \"rows\": [{\"kmer\": "
            "\"gg\", "
            "\"count\": 3, \"frequency\": 0.42857142857142855}, {\"kmer\": \"tt\", \"count\": 3, "
            "\"frequency\": 0.42857142857142855}]}\n");
    // The count-of-counts in the bare layout that genome profilers read.
    EXPECT_EQ(Kmers({path, "-k", "2", "--histogram", "--format", "tsv"}).out, "1\t2\n3\t5\n");
    EXPECT_EQ(
        Kmers({path, "-k", "2", "--histogram", "--format", "json", "--canonical"}).out,
        "{\"file\": \"" + path +
            "\", \"k\": 2, \"step\": 1, \"canonical\": true, "
            "\"words\": 17, \"distinct\": 6, \"skipped\": 3, \"entropy_bits\": 2.3360253406140252, "
            "\"complete\": true, \"histogram\": [{\"count\": 1, \"kmers\": 2}, {\"count\": 3, "
            "\"kmers\": 3}, {\"count\": 6, \"kmers\": 1}]}\n");
    const auto text = Kmers({path, "-k", "2", "--step", "2"});
    EXPECT_EQ(text.out, path +
                            // Starts 1, 3, 5, ... of each record: NN at 9 is skipped.
                            "\n  words         10\n  distinct      4\n  skipped       1\n"
                            "  entropy_bits  1.970951\n  k             2\n  step          2\n"
                            "  canonical     false\n  complete      true\n\n"
                            "kmer         count   frequency\n"
                            "ac               3         0.3\n"
                            "gt               3         0.3\n"
                            "gg               2         0.2\n"
                            "tt               2         0.2\n");
}

// A plain counter over the records' sequences.
Counts NaiveCounts(const std::vector<std::string>& records, std::size_t k, bool canonical) {
    Counts counts;
    for (const std::string& record : records) {
        for (std::size_t start = 0; start + k <= record.size(); ++start) {
            std::string word = record.substr(start, k);
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (word.find_first_not_of("acgt") != std::string::npos) continue;
            if (canonical) {
                std::string reverse(word.rbegin(), word.rend());
                for (char& c : reverse) c = c == 'a' ? 't' : c == 'c' ? 'g' : c == 'g' ? 'c' : 'a';
                word = std::min(word, reverse);
            }
            ++counts[word];
        }
    }
    return counts;
}

// The rows of TSV output.
Counts Rows(const std::string& tsv) {
    Counts counts;
    std::istringstream in(tsv);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file\t", 0) == 0) continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        counts[fields[fields.size() - 3]] += std::stoull(fields[fields.size() - 2]);
    }
    return counts;
}

std::string Lines(const std::string& sequence, std::size_t width, const std::string& indent = "") {
    std::string text;
    for (std::size_t at = 0; at < sequence.size(); at += width)
        text += indent + sequence.substr(at, width) + "\n";
    return text;
}

std::string GenBank(const std::vector<std::string>& records) {
    std::string text;
    for (std::size_t r = 0; r < records.size(); ++r) {
        text += "LOCUS       R" + std::to_string(r) + "  " + std::to_string(records[r].size()) +
                " bp\nDEFINITION  random.\nORIGIN\n";
        for (std::size_t at = 0; at < records[r].size(); at += 60) {
            text += std::string(9 - std::to_string(at + 1).size(), ' ') + std::to_string(at + 1);
            for (std::size_t g = at; g < std::min(at + 60, records[r].size()); g += 10)
                text += " " + records[r].substr(g, 10);
            text += "\n";
        }
        text += "//\n";
    }
    return text;
}

std::string Embl(const std::vector<std::string>& records) {
    std::string text;
    for (std::size_t r = 0; r < records.size(); ++r) {
        text += "ID   R" + std::to_string(r) + "; SV 1; linear\nXX\nSQ   Sequence " +
                std::to_string(records[r].size()) + " BP;\n";
        for (std::size_t at = 0; at < records[r].size(); at += 60) {
            text += "    ";
            for (std::size_t g = at; g < std::min(at + 60, records[r].size()); g += 10)
                text += " " + records[r].substr(g, 10);
            text += "   " + std::to_string(std::min(at + 60, records[r].size())) + "\n";
        }
        text += "//\n";
    }
    return text;
}

std::string Gzipped(const std::string& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size())) + 32;
    std::string out(size, '\0');
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(KmersCommand, CountsLikeAPlainCounterInEveryFormat) {
    std::mt19937 random(5);
    static const char kLetters[] = "acgtacgtacgtACGTACGTnNRacgt";
    std::vector<std::string> records;
    for (const std::size_t length : {5000, 3, 777, 12000}) {
        std::string record(length, 'a');
        for (char& c : record) c = kLetters[random() % (sizeof kLetters - 1)];
        records.push_back(record);
    }
    std::string fasta;
    for (std::size_t r = 0; r < records.size(); ++r)
        fasta += ">r" + std::to_string(r) + " random\n" + Lines(records[r], 70);
    std::string fastq;
    for (std::size_t r = 0; r < records.size(); ++r)
        fastq += "@r" + std::to_string(r) + " random\n" + records[r] + "\n+\n" +
                 std::string(records[r].size(), '@') + "\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"random.fa", fasta},
        {"random.fq", fastq},
        {"random.fq.gz", Gzipped(fastq)},
        {"random.gb", GenBank(records)},
        {"random.embl", Embl(records)},
        {"random.fa.gz", Gzipped(fasta)},
    };
    for (const auto& [k, canonical] :
         {std::pair{1, false}, std::pair{7, true}, std::pair{19, false}}) {
        const Counts expected = NaiveCounts(records, static_cast<std::size_t>(k), canonical);
        for (const auto& [name, content] : files) {
            std::vector<std::string> args = {WriteFile(name, content), "-k", std::to_string(k),
                                             "--format", "tsv"};
            if (canonical) args.push_back("--canonical");
            const auto result = Kmers(args);
            EXPECT_EQ(result.code, 0) << result.err;
            EXPECT_EQ(Rows(result.out), expected) << name << " k " << k;
        }
        // Bare sequence holds one record: the words run across what were records above.
        std::string joined;
        for (const std::string& record : records) joined += record;
        const auto bare =
            Kmers({WriteFile("random.seq", Lines(joined, 80)), "-k", std::to_string(k), "--format",
                   "tsv", canonical ? "--canonical" : "--all"});
        EXPECT_EQ(Rows(bare.out), NaiveCounts({joined}, static_cast<std::size_t>(k), canonical));
    }
}

TEST(KmersCommand, SameResultForAnyThreadCount) {
    std::mt19937 random(9);
    std::string sequence(600000, 'a');
    for (char& c : sequence) c = random() % 50 == 0 ? 'n' : "acgt"[random() % 4];
    const std::string path =
        WriteFile("threads.fa", ">big\n" + Lines(sequence, 60) + ">small\nacgtacgt\n");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-k", "5", "--format", "json"},
          std::vector<std::string>{"-k", "17", "--canonical", "--format", "tsv"},
          std::vector<std::string>{"-k", "12", "--histogram", "--per-record", "--format", "tsv"}}) {
        std::string first;
        for (const char* threads : {"1", "2", "7"}) {
            std::vector<std::string> args = {path, "--threads", threads};
            args.insert(args.end(), options.begin(), options.end());
            const auto result = Kmers(args);
            EXPECT_EQ(result.code, 0) << result.err;
            if (first.empty()) first = result.out;
            EXPECT_EQ(result.out, first) << "threads " << threads;
        }
    }
}

TEST(KmersCommand, EachFileIsItsOwnResult) {
    const std::string a = WriteFile("a.fa", ">a\nacgt\n");
    const std::string b = WriteFile("b.fa", ">b\ntttt\n");
    EXPECT_EQ(Kmers({a, b, "-k", "4", "--format", "tsv"}).out,
              "file\tkmer\tcount\tfrequency\n"
              "# file=" +
                  a +
                  "\twords=1\tdistinct=1\tskipped=0\tentropy_bits=0\tk=4\tstep=1\t"
                  "canonical=false\tcomplete=true\n" +
                  a +
                  "\tacgt\t1\t1\n"
                  "# file=" +
                  b +
                  "\twords=1\tdistinct=1\tskipped=0\tentropy_bits=0\tk=4\tstep=1\t"
                  "canonical=false\tcomplete=true\n" +
                  b + "\ttttt\t1\t1\n");
    EXPECT_EQ(Kmers({a, b, "-k", "4", "--histogram", "--format", "tsv"}).out,
              "# file=" + a + "\n1\t1\n# file=" + b + "\n1\t1\n");
}

TEST(KmersCommand, RecordCountsOnlyTheRecordChosen) {
    // By name or by number, in each FILE; a record without a sequence is no other's problem.
    const std::string path = WriteFile("three.fa", ">one\nacgt\n>hollow\n>three\ntttt\n");
    for (const char* chosen : {"three", "3"}) {
        const auto run =
            Kmers({path, path, "-k", "4", "--record", chosen, "--histogram", "--format", "tsv"});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "# file=" + path + "\n1\t1\n# file=" + path + "\n1\t1\n") << chosen;
    }
    const auto counted = Kmers({path, "-k", "1", "--record", "one", "--format", "tsv"});
    EXPECT_NE(counted.out.find("words=4\t"), std::string::npos) << counted.out;
    const auto missing = Kmers({path, "-k", "4", "--record", "two"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.err, "quorvel-cli kmers: no record 'two' in '" + path +
                               "'; its records: 'one', 'hollow', 'three'\n"
                               "Try 'quorvel-cli kmers --help'.\n");
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(Kmers({path, "--record", ""}).code, 2);
}

TEST(KmersCommand, DrawsBarsOrTheHistogram) {
    const std::string path =
        WriteFile("picture.fa", ">p\n" + Lines(std::string(300, 'a') + "acgtacgtgggcc", 60));
    for (const char* extra : {"--top", "--histogram"}) {
        const std::string picture =
            (cli_test::TestDir() / (std::string(extra + 2) + ".png")).string();
        std::vector<std::string> args = {path, "-k", "3", "--picture", picture, extra};
        if (std::string(extra) == "--top") args.push_back("5");
        const auto result = Kmers(args);
        EXPECT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(Contents(picture).substr(1, 3), "PNG");
    }
}

TEST(KmersCommand, RefusesWithTheValidRange) {
    const std::string path = WriteFile("ok.fa", ">ok\nacgt\n");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{path, "-k", "0"}, "quorvel-cli kmers: -k K must be 1 to 31, not '0'"},
        {{path, "-k", "32"}, "-k K must be 1 to 31, not '32'"},
        {{path, "--k=x"}, "-k K must be 1 to 31, not 'x'"},
        {{path, "--step", "0"}, "--step S must be at least 1, not '0'"},
        {{path, "--threads", "0"}, "--threads T must be 1 to 4096, not '0'"},
        {{path, "--min-quality", "94"}, "--min-quality Q must be 1 to 93, not '94'"},
        {{path, "--top", "2", "--all"}, "--top and --all exclude each other"},
        {{path, "--histogram", "--min-count", "2"}, "--histogram counts every word"},
        {{path, "--canonical=yes"}, "unknown option"},
        {{path, "--picture", "out.gif"}, "--picture"},
        {{}, "expects a FILE"},
    };
    for (const auto& c : cases) {
        const auto result = Kmers(c.args);
        EXPECT_EQ(result.code, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

// A base of low quality is skipped as an N in its place is, on one thread or many; the
// qualities of the other reads change nothing.
TEST(KmersCommand, MinQualitySkipsTheBasesBelowIt) {
    std::mt19937 random(11);
    std::string fastq, fasta;
    for (int r = 0; r < 2000; ++r) {
        std::string sequence(150, 'a'), quality(150, 'I');
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            sequence[i] = "acgt"[random() % 4];
            quality[i] = static_cast<char>(33 + random() % 41);
        }
        fastq += "@read" + std::to_string(r) + "\n" + sequence + "\n+\n" + quality + "\n";
        for (std::size_t i = 0; i < sequence.size(); ++i)
            if (quality[i] < 33 + 25) sequence[i] = 'N';
        fasta += ">read" + std::to_string(r) + "\n" + sequence + "\n";
    }
    const std::string reads = WriteFile("quality.fq", fastq);
    const std::string masked = WriteFile("masked.fa", fasta);
    const auto expected = Kmers({masked, "-k", "9", "--format", "tsv", "--all"});
    ASSERT_EQ(expected.code, 0) << expected.err;
    for (const char* threads : {"1", "6"}) {
        const auto result = Kmers({reads, "-k", "9", "--format", "tsv", "--all", "--min-quality",
                                   "25", "--threads", threads});
        ASSERT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(Rows(result.out), Rows(expected.out)) << threads;
        EXPECT_NE(result.out.find("skipped="), std::string::npos);
    }
    EXPECT_NE(Rows(Kmers({reads, "-k", "9", "--format", "tsv", "--all"}).out), Rows(expected.out));
}

TEST(KmersCommand, MalformedReadIsNamedWithItsLineAndGivesNoResult) {
    const std::string bad = WriteFile("bad.fq", "@a\nACGT\n+\nIIII\n@b\nACGTT\n+\nIIII\n");
    for (const char* threads : {"1", "4"}) {
        const auto result = Kmers({bad, "-k", "2", "--threads", threads});
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.err, "quorvel-cli: " + bad +
                                  ": record 2 (line 5): the quality is shorter than the sequence "
                                  "(4 of 5 characters)\n");
        EXPECT_EQ(result.out, "");
    }
}

TEST(KmersCommand, ReportsUnreadableInputAndNoSequence) {
    const std::string good = WriteFile("fine.fa", ">f\nacgt\n");
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {(cli_test::TestDir() / "absent.fa").string(), ": No such file or directory\n"},
        {cli_test::TestDir().string(), ": Is a directory\n"},
        {WriteFile("words.txt", "Hello, world: not DNA at all!\n"), "not a sequence file"},
        {WriteFile("empty.gb", "LOCUS       E  0 bp\nDEFINITION  nothing.\n//\n"),
         "no sequence found"},
    };
    for (const auto& c : cases) {
        const auto result = Kmers({good, c.path});
        EXPECT_EQ(result.code, 1) << c.path;
        EXPECT_EQ(result.err.find("quorvel-cli: " + c.path + ": "), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // A FILE that cannot be opened stops the command before anything is counted.
    EXPECT_EQ(Kmers({good, cases[0].path}).out, "");
}

}  // namespace
