// quorvel-cli distance: the matrix in each format, the tree of related genomes, the same
// result on any threads, the heatmap and the refusals.
#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "cli/commands.h"
#include "cli_test_support.h"

namespace {

using cli_test::Contents;
using cli_test::WriteFile;

// Each test writes its inputs with WriteFile, hands the returned paths to this wrapper around
// RunDistance, and judges the Outcome by its exit code, output and error text. Trees and pictures
// go to files under TestDir, so those are read back only after the run has ended with code 0. The
// matrix formats are compared as whole strings on two tiny sequences whose distances can be worked
// by hand. The other tests share FourGenomes, whose known pairs tell what a right tree or heatmap
// must show.
cli_test::Outcome Distance(const std::vector<std::string>& args) {
    return cli_test::Run(RunDistance, args);
}

// Four genomes in two pairs: b and d each differ from a and c by 1% of their bases, a and c
// by 10% from each other.
std::vector<std::string> FourGenomes() {
    // The fixed seed gives the same four genomes on every call, so tests that write these files
    // again write the same bytes.
    std::mt19937 random(3);
    // A hit draws its new base from all four, so one in four leaves the base as it was: 13 per
    // thousand changes about 13 * 3/4 = 9.75 per thousand, near 1%, and 133 about 10%.
    const auto mutate = [&](std::string s, int per_thousand) {
        for (char& ch : s)
            if (static_cast<int>(random() % 1000) < per_thousand) ch = "acgt"[random() % 4];
        return s;
    };
    std::string a(30000, 'a');
    for (char& ch : a) ch = "acgt"[random() % 4];
    // d is made from c, not from a, which is what puts c and d in a pair of their own.
    const std::string b = mutate(a, 13), c = mutate(a, 133), d = mutate(c, 13);
    return {WriteFile("pair-a.fa", ">a\n" + a + "\n"), WriteFile("pair-b.fa", ">b\n" + b + "\n"),
            WriteFile("pair-c.fa", ">c\n" + c + "\n"), WriteFile("pair-d.fa", ">d\n" + d + "\n")};
}

TEST(DistanceCommand, WritesTheMatrixInEachFormat) {
    // Worked by hand in the analysis test: J = 2/6 of the canonical 3-words.
    const std::string a = WriteFile("tiny-a.fa", ">a\naaacgtac\n");
    const std::string b = WriteFile("tiny-b.fa", ">b\nacggtacc\n");
    const std::vector<std::string> args = {a, b, "--method", "jaccard", "-k", "3"};
    std::vector<std::string> tsv = args, phylip = args, json = args;
    phylip.insert(phylip.end(), {"--format", "phylip"});
    json.insert(json.end(), {"--format", "json"});
    // The distance is 1 - J = 1 - 2/6 = 0.666..., and the names are the paths as they were given.
    EXPECT_EQ(Distance(tsv).out, "name\t" + a + "\t" + b + "\n" + a + "\t0\t0.6666666666666667\n" + b +
                                     "\t0.6666666666666667\t0\n");
    EXPECT_EQ(Distance(phylip).out, "2\n" + a + " 0 0.6666666666666667\n" + b + " 0.6666666666666667 0\n");
    EXPECT_EQ(Distance(json).out, "{\"method\": \"jaccard\", \"k\": 3, \"names\": [\"" + a + "\", \"" + b +
                                      "\"], \"matrix\": [[0, 0.6666666666666667], [0.6666666666666667, 0]]}\n");
    const std::string both = WriteFile("tiny-both.fa", ">first one\naaacgtac\n>second\nacggtacc\n");
    // With --per-record the two records of one file are compared, each named by the first word of
    // its header. Mash turns J = 1/3 into -ln(2J / (1 + J)) / k = -ln(0.5) / 3 = 0.23104906...
    EXPECT_EQ(Distance({both, "--per-record", "--method", "mash", "-k", "3", "--format", "phylip"}).out,
              "2\nfirst 0 0.23104906018664842\nsecond 0.23104906018664842 0\n");
}

TEST(DistanceCommand, TreeJoinsThePairsAndThreadsChangeNothing) {
    const std::vector<std::string> genomes = FourGenomes();
    const std::string tree = (cli_test::TestDir() / "four.nwk").string();
    for (const char* method : {"mash", "cv", "d2star", "d2s", "delta", "jaccard"}) {
        std::vector<std::string> one = genomes, many = genomes;
        one.insert(one.end(), {"--method", method, "--tree", tree, "--threads", "1"});
        many.insert(many.end(), {"--method", method, "--threads", "4"});
        const cli_test::Outcome a = Distance(one);
        ASSERT_EQ(a.code, 0) << a.err;
        // Compared before delta is skipped below, so delta too must print the same matrix on one
        // thread and on four.
        EXPECT_EQ(a.out, Distance(many).out) << method;
        if (std::string(method) == "delta") continue;  // Dinucleotides tell 1% apart poorly.
        // Unrooted, the tree joins a with b and c with d: a b pair sits within one bracket.
        const std::string newick = Contents(tree);
        EXPECT_NE(newick.find("(" + genomes[0] + ":"), std::string::npos) << method << " " << newick;
        const std::size_t at_a = newick.find(genomes[0]), at_b = newick.find(genomes[1]);
        // The text between the names of a and b, whichever comes first, must not hold c.
        EXPECT_EQ(newick.substr(std::min(at_a, at_b), std::max(at_a, at_b) - std::min(at_a, at_b)).find(genomes[2]),
                  std::string::npos)
            << method << " " << newick;
    }
}

TEST(DistanceCommand, DrawsTheHeatmapWithItsTree) {
    const std::vector<std::string> genomes = FourGenomes();
    const std::string png = (cli_test::TestDir() / "heatmap.png").string();
    std::vector<std::string> args = genomes;
    // No --method is given, so this draws the default one, mash.
    args.insert(args.end(), {"--picture", png});
    const cli_test::Outcome run = Distance(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    // The diagonal's cells, at distance 0, are the darkest blue of the scale.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            dark += qRed(p) < 50 && qGreen(p) < 30 && qBlue(p) > 80;
        }
    // Four genomes give four diagonal cells, so more than 1600 dark pixels means over 20 by 20 for
    // each on average.
    EXPECT_GT(dark, 4 * 20 * 20);
}

TEST(DistanceCommand, RefusesWhatItCannotCompare) {
    const std::vector<std::string> genomes = FourGenomes();
    const std::string one = WriteFile("one-record.fa", ">only\nacgtacgtacgt\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        // A part of the error text, not the whole of it.
        std::string message;
    };
    // Code 2 is for arguments refused as such, code 1 for what shows only once inputs are opened:
    // a lone file fails with 2, but with --per-record its records must be read before they can be
    // counted. The limits are tried just past their ends: 13 for cv, 32 for mash, and order 3
    // where k = 4 allows at most 2.
    const std::vector<Case> cases = {
        {{one}, 2, "compares at least two inputs"},
        {{one, "--per-record"}, 1, "compares at least two inputs; 1 was read"},
        {{genomes[0], genomes[1], "--method", "cv", "-k", "13"},
         2,
         "--method cv takes -k from 2 to 12, not 13"},
        {{genomes[0], genomes[1], "-k", "32"}, 2, "--method mash takes -k from 1 to 31, not 32"},
        {{genomes[0], genomes[1], "--method", "d2s", "-k", "4", "--order", "3"},
         2,
         "--order must be 0 to k-2"},
        {{genomes[0], genomes[1], "--method", "euclid"}, 2, "--method takes delta"},
        {{genomes[0], genomes[1], "--format", "text"}, 2, "--format takes tsv, phylip or json"},
        {{genomes[0], genomes[1], "--tree", genomes[0]}, 2, "is the input file"},
        {{genomes[0], (cli_test::TestDir() / "missing.fa").string()},
         1,
         (cli_test::TestDir() / "missing.fa").string() + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        const cli_test::Outcome run = Distance(c.args);
        EXPECT_EQ(run.code, c.code) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refused run must leave standard output empty, without even the start of a matrix.
        EXPECT_EQ(run.out, "") << c.message;
    }
}

}  // namespace
