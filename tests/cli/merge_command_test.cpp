// quorvel-cli merge against the count of the whole: tables written by the kmers writer for
// parts of a corpus, summed, must give what one count of the corpus gives.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "analysis/kmers/kmer_counts_file.h"
#include "analysis/kmers/kmers.h"
#include "cli/commands.h"
#include "cli/kmers_output.h"
#include "cli_test_support.h"

namespace {

using analysis::KmerSettings;
using analysis::KmerSpectrum;
using cli_test::WriteFile;

std::string Written(const KmerSpectrum& spectrum, cli::Format format, const std::string& file,
                    analysis::RowChoice rows = {}, bool histogram = false) {
    std::ostringstream out;
    cli::KmerOutput output;
    output.format = format;
    output.rows = rows;
    output.histogram = histogram;
    cli::KmerWriter(out, output).Write(file, spectrum);
    return out.str();
}

KmerSpectrum Count(const std::vector<std::string>& records, const KmerSettings& settings) {
    KmerSpectrum result;
    analysis::KmerCounter counter(settings, [&](KmerSpectrum&& s) { result = std::move(s); });
    for (const std::string& record : records) {
        counter.BeginRecord({"r", 1});
        counter.Characters(record.data(), record.size());
        counter.EndRecord();
    }
    counter.Finish();
    return result;
}

std::string RandomBases(std::mt19937& random, std::size_t length) {
    static const char kLetters[] = "acgtacgtacgtNacgt";
    std::string text(length, 'a');
    for (char& c : text) c = kLetters[random() % (sizeof kLetters - 1)];
    return text;
}

TEST(MergeCommand, SplitCountsSumToTheWhole) {
    std::mt19937 random(11);
    const std::vector<std::string> parts = {RandomBases(random, 30000), RandomBases(random, 5),
                                            RandomBases(random, 20000)};
    for (const auto& [k, canonical] : {std::pair{3, false}, std::pair{21, true}}) {
        KmerSettings settings;
        settings.k = k;
        settings.canonical = canonical;
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // The parts in both formats, read by content.
            const cli::Format format = i % 2 ? cli::Format::kJson : cli::Format::kTsv;
            paths.push_back(WriteFile("part" + std::to_string(i) + ".out",
                                      Written(Count({parts[i]}, settings), format, "part")));
        }
        const KmerSpectrum whole = Count(parts, settings);
        for (const cli::Format format : {cli::Format::kTsv, cli::Format::kJson}) {
            std::vector<std::string> args = paths;
            args.insert(args.end(), {"--format", format == cli::Format::kTsv ? "tsv" : "json"});
            const auto merged = cli_test::Run(RunMerge, args);
            EXPECT_EQ(merged.code, 0) << merged.err;
            EXPECT_EQ(merged.out, Written(whole, format, "merged"));
        }
        const auto histogram = cli_test::Run(
            RunMerge, {paths[0], paths[2], paths[1], "--histogram", "--format", "tsv"});
        EXPECT_EQ(histogram.out, Written(whole, cli::Format::kTsv, "merged", {}, true));
    }
}

std::string CountsFile(const KmerSpectrum& spectrum) {
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(analysis::WriteKmerCounts(spectrum, out, cli_test::TestDir(), error)) << error;
    return out.str();
}

// Counts files, TSV and JSON (of more than a megabyte) mixed, summed within a memory that
// puts runs aside, in every output, and a counts file of the sum summed again.
TEST(MergeCommand, SumsCountsFilesAndTextInBoundedMemory) {
    std::mt19937 random(12);
    KmerSettings settings;
    settings.k = 12;
    settings.canonical = true;
    const std::vector<std::string> parts = {RandomBases(random, 90000),
                                            RandomBases(random, 60000), RandomBases(random, 500)};
    std::vector<std::string> paths;
    paths.push_back(WriteFile("p0.counts", CountsFile(Count({parts[0]}, settings))));
    paths.push_back(WriteFile("p1.json", Written(Count({parts[1]}, settings), cli::Format::kJson, "p")));
    paths.push_back(WriteFile("p2.tsv", Written(Count({parts[2]}, settings), cli::Format::kTsv, "p")));
    ASSERT_GT(cli_test::Contents(paths[1]).size(), 1u << 20);
    const KmerSpectrum whole = Count(parts, settings);
    for (const char* memory : {"1M", "1G"}) {
        std::vector<std::string> args = paths;
        args.insert(args.end(), {"--memory", memory, "--format", "tsv"});
        const auto merged = cli_test::Run(RunMerge, args);
        EXPECT_EQ(merged.code, 0) << merged.err;
        EXPECT_TRUE(merged.out == Written(whole, cli::Format::kTsv, "merged")) << memory;
        args.back() = "json";
        args.push_back("--histogram");
        EXPECT_TRUE(cli_test::Run(RunMerge, args).out ==
                    Written(whole, cli::Format::kJson, "merged", {}, true));
        args.insert(args.end() - 3, {"--top", "7", "--min-count", "2"});
        args.pop_back();
        args[args.size() - 1] = "text";
        EXPECT_EQ(cli_test::Run(RunMerge, args).out,
                  Written(whole, cli::Format::kText, "merged", {7, 2}));
    }
    std::vector<std::string> args = paths;
    args.insert(args.end(), {"--memory", "1M", "--format", "counts"});
    const auto counts = cli_test::Run(RunMerge, args);
    ASSERT_EQ(counts.code, 0) << counts.err;
    EXPECT_TRUE(counts.out == CountsFile(whole));
    const std::string again = WriteFile("sum.counts", counts.out);
    EXPECT_TRUE(cli_test::Run(RunMerge, {again, "--format", "tsv"}).out ==
                Written(whole, cli::Format::kTsv, "merged"));
}

TEST(MergeCommand, SumsPastTheLargestCountFail) {
    // One word counted 2^63 times in each of two tables: the sum would wrap to 0.
    const std::string table =
        "file\tkmer\tcount\tfrequency\n# file=a\twords=9223372036854775808\tdistinct=1\t"
        "skipped=0\tentropy_bits=0\tk=2\tstep=1\tcanonical=false\tcomplete=true\n"
        "a\tac\t9223372036854775808\t1\n";
    const std::string path = WriteFile("huge.tsv", table);
    const auto result = cli_test::Run(RunMerge, {path, path});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "quorvel-cli: " + path +
                              ": line 2: the words of the tables add up to more than "
                              "18446744073709551615\n");
    EXPECT_EQ(result.out, "");
}

TEST(MergeCommand, RefusesTablesThatCannotBeSummed) {
    KmerSettings three;
    three.k = 3;
    KmerSettings four = three;
    four.k = 4;
    KmerSettings canonical = three;
    canonical.canonical = true;
    KmerSettings stepped = three;
    stepped.step = 2;
    const KmerSpectrum base = Count({"acgtacgttgca"}, three);
    const std::string good = WriteFile("good.tsv", Written(base, cli::Format::kTsv, "a"));
    const struct {
        std::string content;
        std::string message;
    } cases[] = {
        {Written(base, cli::Format::kTsv, "a", {2, 1}), "not complete"},
        {Written(base, cli::Format::kJson, "a", {std::nullopt, 2}), "not complete"},
        {Written(Count({"acgtacgt"}, four), cli::Format::kTsv, "a"),
         "counted with k 4, step 1, not canonical, the first with k 3, step 1, not canonical"},
        {Written(Count({"acgtacgt"}, canonical), cli::Format::kJson, "a"),
         "k 3, step 1, canonical"},
        {Written(Count({"acgtacgt"}, stepped), cli::Format::kTsv, "a"), "step 2"},
        {Written(base, cli::Format::kTsv, "a", {}, true), "a histogram cannot be summed"},
        {Written(base, cli::Format::kJson, "a", {}, true), "a histogram cannot be summed"},
    };
    for (const auto& c : cases) {
        const std::string other = WriteFile("other.out", c.content);
        const auto result = cli_test::Run(RunMerge, {good, other});
        EXPECT_EQ(result.code, 2) << c.content;
        EXPECT_NE(result.err.find("quorvel-cli merge: '" + other + "': "), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(MergeCommand, ReportsWhatIsNotACountTable) {
    const std::string header = "file\tkmer\tcount\tfrequency\n";
    const std::string totals =
        "# file=a\twords=3\tdistinct=2\tskipped=0\tentropy_bits=0.9\tk=2\tstep=1\t"
        "canonical=false\tcomplete=true\n";
    const struct {
        std::string content;
        std::string message;
    } cases[] = {
        {"", "holds no count table"},
        {"hello\n", "line 1: this is not a row of a count table"},
        {header + totals + "a\tac\t2\t0.6\na\tcg\t2\t0.3\n", "add up to 4, not to the 3 words"},
        {header + totals + "a\tacg\t3\t1\n", "line 3: 'acg' is not a counted word of 2 bases"},
        {header + totals + "a\tan\t3\t1\n", "'an' is not a counted word"},
        {header + totals + "a\tac\tmany\t1\n", "'many' is not a count"},
        {header + "# file=a\twords=3\tk=2\n", "line 2: these are not the totals of a count table"},
        {"{\"file\": \"a\", \"k\": 2}\n", "line 1: it is not a kmers result (it has no \"step\")"},
        {std::string(3 << 20, '\0'), "line 1: a line of more than 1 MiB is not a row of a count table"},
        {"{\"file\": \"a\", \"k\": 2, \"step\": 1, \"canonical\": false, \"complete\": true, "
         "\"words\": 2, \"skipped\": 0,\n \"rows\": [{\"kmer\": \"ac\", \"count\": 1}]}\n",
         "line 2: the counts of the rows add up to 1, not to the 2 words of the totals"},
        {"{\"file\": \"a\", \"rows\": []}", "line 1: it is not a kmers result: its rows come before \"k\""},
        {"{\"file\": \"a\", \"k\": 2, \"step\": 1, \"canonical\": false, \"complete\": true, "
         "\"words\": 1, \"skipped\": 0, \"rows\": [{\"kmer\": \"ac\", \"count\": 1}]}\n{\"file\"",
         "cut short"},
    };
    for (const auto& c : cases) {
        const std::string path = WriteFile("bad.out", c.content);
        const auto result = cli_test::Run(RunMerge, {path});
        EXPECT_EQ(result.code, 1) << c.content;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    const auto missing = cli_test::Run(RunMerge, {(cli_test::TestDir() / "missing.tsv").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "quorvel-cli: " + (cli_test::TestDir() / "missing.tsv").string() +
                               ": No such file or directory\n");
}

TEST(MergeCommand, UsageErrors) {
    const std::string good =
        WriteFile("usage.tsv", Written(Count({"acgt"}, {}), cli::Format::kTsv, "a"));
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "expects COUNTS files"},
        {{good, "--top", "3", "--all"}, "--top and --all exclude each other"},
        {{good, "--top", "0"}, "--top N takes a whole number of at least 1, not '0'"},
        {{good, "--min-count", "x"}, "--min-count C takes a whole number of at least 1, not 'x'"},
        {{good, "--histogram", "--all"}, "--histogram counts every word"},
        {{good, "--format", "xml"}, "unknown format"},
    };
    for (const auto& c : cases) {
        const auto result = cli_test::Run(RunMerge, c.args);
        EXPECT_EQ(result.code, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

}  // namespace
