// quorvel-cli skew: its layouts, the same results from every file layout as from a plain
// count, and its errors.
#include <gtest/gtest.h>

#include <QImage>
#include <charconv>
#include <random>
#include <sstream>

#include "cli/commands.h"
#include "cli_test_support.h"
#include "sequence_formats.h"
#include "tests/analysis/walk/walk_oracles.h"

namespace {

using cli_test::Outcome;
using cli_test::WriteFile;

Outcome Skew(const std::vector<std::string>& args) { return cli_test::Run(RunSkew, args); }

// The twenty bases worked by hand in the analysis' tests, and a second record.
std::string TwoRecords() {
    return WriteFile("two.fa", ">one first\nGGCATCCNGATTGCGCAGGT\n>two\nacgtacgtnn\n");
}

TEST(CliSkew, JsonHasOneObjectPerRecord) {
    const Outcome run = Skew({TwoRecords(), "--window", "5", "--format", "json", "--record", "2"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string file = cli_test::TestDir().string() + "/two.fa";
    EXPECT_EQ(run.out, "{\"file\": \"" + file +
                           "\", \"record\": \"two\", \"index\": 2, \"length\": 10, \"up\": \"g\", "
                           "\"down\": \"c\", \"window\": 5, \"step\": 5, \"windows\": [{\"start\": "
                           "1, \"end\": 5, \"a\": 2, \"c\": 1, \"g\": 1, \"t\": 1, \"other\": 0, "
                           "\"skew\": 0, \"gc\": 0.4}, {\"start\": 6, \"end\": 10, \"a\": 0, "
                           "\"c\": 1, \"g\": 1, \"t\": 1, \"other\": 2, \"skew\": 0, \"gc\": "
                           "0.6666666666666666}], \"cumulative\": {\"min\": -1, \"min_position\": "
                           "2, \"max\": 0, \"max_position\": 1, \"end\": 0}}\n");
    // Nulls where nothing is counted.
    const Outcome neutral =
        Skew({WriteFile("n.fa", ">n\nnnnn\n"), "--format", "json", "--up", "", "--down", ""});
    ASSERT_EQ(neutral.code, 0) << neutral.err;
    EXPECT_NE(neutral.out.find("\"skew\": null, \"gc\": null"), std::string::npos);
}

TEST(CliSkew, TsvRowsPerWindowOrPerRecord) {
    const Outcome windows =
        Skew({TwoRecords(), "--window", "5", "--step", "3", "--circular", "--format", "tsv"});
    ASSERT_EQ(windows.code, 0) << windows.err;
    std::istringstream lines(windows.out);
    std::string line, last_of_one;
    std::getline(lines, line);
    EXPECT_EQ(line, "record\tstart\tend\ta\tc\tg\tt\tother\tskew\tgc");
    int rows = 0;
    while (std::getline(lines, line)) {
        ++rows;
        if (line.rfind("one\t19\t", 0) == 0) last_of_one = line;
    }
    EXPECT_EQ(rows, 7 + 4);
    EXPECT_EQ(last_of_one, "one\t19\t3\t0\t1\t3\t1\t0\t0.5\t0.8");  // G T G G C, wrapped.

    const Outcome cumulative = Skew({TwoRecords(), "--format", "tsv", "--cumulative"});
    ASSERT_EQ(cumulative.code, 0) << cumulative.err;
    EXPECT_EQ(cumulative.out,
              "record\tlength\tmin\tmin_position\tmax\tmax_position\tend\n"
              "one\t20\t-1\t7\t2\t2\t2\n"
              "two\t10\t-1\t2\t0\t1\t0\n");
}

TEST(CliSkew, TextShowsTheTableAndTheWalk) {
    const Outcome run = Skew({TwoRecords(), "--window", "5", "--record", "one"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("         6         10          1          2          1          0"
                           "          1  -0.3333   0.7500\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("cumulative: min -1 at 7, max 2 at 2, end 2\n"), std::string::npos);
    EXPECT_EQ(run.out.find("record two"), std::string::npos);
}

std::string Number(const std::optional<double>& value) {
    if (!value) return "";
    char text[32];
    return std::string(text, std::to_chars(text, text + 32, *value).ptr);
}

TEST(CliSkew, EveryLayoutGivesThePlainCount) {
    std::mt19937 random(5);
    std::vector<sequence_formats::Record> records;
    for (int r = 0; r < 3; ++r) {
        std::string sequence(500 + random() % 700, 'a');
        for (char& c : sequence) c = "acgtACGTn"[random() % 9];
        records.push_back({"rec" + std::to_string(r + 1), sequence});
    }
    analysis::SkewOptions options;
    options.up = "ct", options.down = "ag", options.window = 97, options.step = 41;
    options.circular = true;
    for (const auto& [layout, path] : sequence_formats::WriteEveryLayout("skew", records)) {
        const Outcome run = Skew({path, "--up", "CT", "--down", "ag", "--window", "97", "--step",
                                  "41", "--circular", "--format", "tsv"});
        ASSERT_EQ(run.code, 0) << layout << ": " << run.err;
        std::string want = "record\tstart\tend\ta\tc\tg\tt\tother\tskew\tgc\n";
        const std::size_t count = layout == "bare" ? 1 : records.size();
        std::istringstream got(run.out);
        std::string header, first_row;
        std::getline(got, header), std::getline(got, first_row);
        // Bare sequence has no record name: take the one the reader gives.
        const std::string bare_name = first_row.substr(0, first_row.find('\t'));
        for (std::size_t r = 0; r < count; ++r) {
            const std::string name = layout == "bare" ? bare_name : records[r].name;
            for (const analysis::SkewWindow& w :
                 walk_oracles::Skew(options, records[r].sequence).windows)
                want += name + "\t" + std::to_string(w.start) + "\t" + std::to_string(w.end) +
                        "\t" + std::to_string(w.a) + "\t" + std::to_string(w.c) + "\t" +
                        std::to_string(w.g) + "\t" + std::to_string(w.t) + "\t" +
                        std::to_string(w.other) + "\t" + Number(w.skew) + "\t" + Number(w.gc) +
                        "\n";
        }
        EXPECT_EQ(run.out, want) << layout;
    }
}

TEST(CliSkew, PictureOfTheFirstRecord) {
    const std::string png = (cli_test::TestDir() / "skew.png").string();
    const Outcome run = Skew({TwoRecords(), "--window", "2", "--picture", png});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("shows record 'one' (index 1) of '"), std::string::npos) << run.err;
    const QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.size(), QSize(800, 560));
    // The marks of the walk's extremes: green and red circles.
    int green = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            green += qGreen(p) > 100 && qRed(p) < 60 && qBlue(p) < 60;
            red += qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60;
        }
    EXPECT_GT(green, 20);
    EXPECT_GT(red, 20);
}

struct ErrorCase {
    std::vector<std::string> args;  // "GOOD" stands for a readable file.
    int code;
    std::string message;
};

TEST(CliSkew, EveryErrorHasItsCodeAndMessage) {
    const std::string good = TwoRecords();
    const std::string plain = WriteFile("plain.txt", "This is not, in any way, a sequence.\n");
    const std::string corrupt = WriteFile("corrupt.fa.gz", std::string("\x1f\x8b\x08\x00junk", 8));
    const ErrorCase cases[] = {
        {{}, 2, "skew: expects a FILE"},
        {{"GOOD", "--bogus"}, 2, "unknown option '--bogus'"},
        {{"GOOD", "--up", "gu"}, 2, "--up takes bases among a, c, g, t, not 'gu'"},
        {{"GOOD", "--up", "g", "--down", "G"}, 2, "--up and --down both name 'g'"},
        {{"GOOD", "--window", "0"},
         2,
         "--window takes a whole number of bases of at least 1, not '0'"},
        {{"GOOD", "--step", "x"}, 2, "--step takes a whole number of bases of at least 1, not 'x'"},
        {{"GOOD", "--cumulative"}, 2, "--cumulative goes with --format tsv"},
        {{"GOOD", "--format", "xml"}, 2, "unknown format 'xml'"},
        {{"GOOD", "--picture", "out.txt"},
         2,
         "--picture takes a file ending in .png, .svg or .pdf"},
        {{"GOOD", "--record", "three"},
         2,
         "no record 'three' in '" + good + "'; its records: 'one', 'two'"},
        {{"GOOD", "--record", "3"}, 2, "no record '3' in"},
        {{"GOOD", "--record", ""}, 2, "--record takes a record's name or number"},
        {{"/nonexistent/x.fa"}, 1, "quorvel-cli: /nonexistent/x.fa: No such file or directory\n"},
        {{plain}, 1, "not a sequence file"},
        {{corrupt}, 1, "quorvel-cli: " + corrupt + ": gzip: "},
    };
    for (const ErrorCase& c : cases) {
        std::vector<std::string> args = c.args;
        for (std::string& arg : args)
            if (arg == "GOOD") arg = good;
        const Outcome run = Skew(args);
        EXPECT_EQ(run.code, c.code) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (c.code == 2) {
            EXPECT_EQ(run.out, "") << c.message;
        }
    }
}

TEST(CliSkew, AFailingFileLeavesTheOthersReported) {
    const Outcome run =
        Skew({"/nonexistent/x.fa", TwoRecords(), "--format", "tsv", "--cumulative"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("one\t20\t-1\t7\t2\t2\t2\n"), std::string::npos);
}

TEST(CliSkew, ReadsStandardInput) {
    const std::string command = "cat '" + TwoRecords() + "' | " + std::string(QUORVEL_BINARY_DIR) +
                                "/cli/quorvel-cli skew - --format tsv --cumulative";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_NE(out.find("two\t10\t-1\t2\t0\t1\t0\n"), std::string::npos) << out;
}

}  // namespace
