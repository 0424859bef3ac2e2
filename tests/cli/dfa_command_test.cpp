// quorvel-cli dfa: its layouts, the same fluctuations from every file layout as from a plain
// fit, and its errors.
#include <gtest/gtest.h>

#include <QImage>
#include <random>
#include <sstream>

#include "analysis/walk/dfa.h"
#include "cli/commands.h"
#include "cli_test_support.h"
#include "sequence_formats.h"
#include "tests/analysis/walk/walk_oracles.h"

namespace {

using cli_test::Outcome;
using cli_test::WriteFile;

Outcome Dfa(const std::vector<std::string>& args) { return cli_test::Run(RunDfa, args); }

std::string RandomBases(std::mt19937& random, std::size_t n, const char* letters = "acgtACGTn") {
    std::string sequence(n, 'a');
    const std::size_t count = std::char_traits<char>::length(letters);
    for (char& c : sequence) c = letters[random() % count];
    return sequence;
}

// The ±1 steps of the bases of `sequence`, up for c and t.
std::vector<int> Steps(const std::string& sequence, const std::string& up = "ct") {
    std::vector<int> steps;
    for (const char c : sequence) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (std::string("acgt").find(lower) == std::string::npos) continue;
        steps.push_back(up.find(lower) != std::string::npos ? 1 : -1);
    }
    return steps;
}

struct Row {
    std::string record;
    std::int64_t n, boxes;
    double F;
};

std::vector<Row> TsvRows(const std::string& out) {
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "record\tn\tboxes\tF");
    std::vector<Row> rows;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Row row;
        std::getline(fields, row.record, '\t');
        fields >> row.n >> row.boxes >> row.F;
        rows.push_back(row);
    }
    return rows;
}

TEST(CliDfa, EveryLayoutGivesThePlainFit) {
    std::mt19937 random(9);
    std::vector<sequence_formats::Record> records;
    for (int r = 0; r < 3; ++r)
        records.push_back(
            {"rec" + std::to_string(r + 1), RandomBases(random, 3000 + random() % 3000)});
    for (const auto& [layout, path] : sequence_formats::WriteEveryLayout("dfa", records)) {
        for (const int order : {1, 2}) {
            const Outcome run = Dfa({path, "--order", std::to_string(order), "--sizes", "6",
                                     "--min-box", "5", "--up", "tc", "--format", "tsv"});
            ASSERT_EQ(run.code, 0) << layout << ": " << run.err;
            const std::vector<Row> rows = TsvRows(run.out);
            const std::size_t count = layout == "bare" ? 1 : records.size();
            std::size_t row = 0;
            for (std::size_t r = 0; r < count; ++r) {
                const std::vector<int> steps = Steps(records[r].sequence);
                const std::int64_t N = static_cast<std::int64_t>(steps.size());
                for (const std::int64_t n : analysis::DfaBoxSizes(5, N / 4, 6)) {
                    ASSERT_LT(row, rows.size()) << layout;
                    const Row& got = rows[row++];
                    if (layout != "bare") {
                        EXPECT_EQ(got.record, records[r].name);
                    }
                    EXPECT_EQ(got.n, n);
                    EXPECT_EQ(got.boxes, N / n);
                    const double want = walk_oracles::F(steps, n, order);
                    EXPECT_NEAR(got.F, want, 1e-10 * want) << layout << " n " << n;
                }
            }
            EXPECT_EQ(row, rows.size()) << layout;
        }
    }
}

TEST(CliDfa, JsonAndTextCarryTheFit) {
    std::mt19937 random(3);
    const std::string path =
        WriteFile("one.fa", ">chr9 x\n" + RandomBases(random, 20000, "acgt") + "\n");
    const Outcome json =
        Dfa({path, "--format", "json", "--sizes", "3", "--fit", "8:100000", "--threads", "3"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(
        json.out.rfind("{\"file\": \"" + path +
                           "\", \"record\": \"chr9\", \"index\": 1, "
                           "\"up\": \"ct\", \"order\": 1, \"bases\": 20000, \"sizes\": [{\"n\": 8, "
                           "\"boxes\": 2500, \"F\": ",
                       0),
        0u)
        << json.out;
    for (const char* field :
         {"{\"n\": 200, \"boxes\": 100, \"F\": ", "{\"n\": 5000, \"boxes\": 4, \"F\": ",
          "\"alpha\": 0.", "\"alpha_stderr\": 0.", "\"intercept\": -", "\"r2\": 0."})
        EXPECT_NE(json.out.find(field), std::string::npos) << field;
    const Outcome text = Dfa({path, "--sizes", "3"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("record chr9 (1) of " + path + ": 20000 bases, up ct, order 1\n"),
              std::string::npos);
    EXPECT_NE(text.out.find("\nalpha 0."), std::string::npos) << text.out;
    // An all-up walk has no fluctuation to fit.
    const Outcome flat =
        Dfa({WriteFile("up.fa", ">up\n" + std::string(100, 'c') + "\n"), "--format", "json"});
    ASSERT_EQ(flat.code, 0) << flat.err;
    EXPECT_NE(
        flat.out.find("\"F\": 0}], \"alpha\": null, \"alpha_stderr\": null, \"intercept\": null, "
                      "\"r2\": null}"),
        std::string::npos)
        << flat.out;
}

TEST(CliDfa, PictureIsALogLogPlot) {
    std::mt19937 random(4);
    const std::string path =
        WriteFile("pic.fa", ">p\n" + RandomBases(random, 50000, "acgt") + "\n");
    const std::string png = (cli_test::TestDir() / "dfa.png").string();
    const Outcome run = Dfa({path, "--picture", png, "--format", "tsv"});
    ASSERT_EQ(run.code, 0) << run.err;
    const QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.size(), QSize(640, 520));
    int orange = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            orange += (image.pixel(x, y) & 0xffffff) == (qRgb(255, 120, 0) & 0xffffff);
    EXPECT_GT(orange, 300);  // The fitted line across the plot.
}

TEST(CliDfa, EveryErrorHasItsCodeAndMessage) {
    std::mt19937 random(6);
    const std::string good = WriteFile(
        "good.fa", ">g\n" + RandomBases(random, 1000, "acgt") + "\n>tiny\nacgtacgtacgt\n");
    const struct {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{}, 2, "dfa: expects a FILE"},
        {{good, "--order", "3"}, 2, "--order takes 1 or 2, not '3'"},
        {{good, "--min-box", "2"}, 2, "--min-box must be at least 3 for order 1"},
        {{good, "--min-box", "3", "--order", "2"}, 2, "--min-box must be at least 4 for order 2"},
        {{good, "--max-box", "5"}, 2, "--max-box must be at least --min-box (8)"},
        {{good, "--sizes", "1"}, 2, "--sizes takes a number of sizes from 2 to 100000, not '1'"},
        {{good, "--fit", "9:3"}, 2, "--fit takes A:B, box sizes with 1 <= A <= B, not '9:3'"},
        {{good, "--fit", "9"}, 2, "--fit takes A:B"},
        {{good, "--threads", "0"},
         2,
         "--threads takes a number of threads from 1 to 1024, not '0'"},
        {{good, "--up", "x"}, 2, "--up takes bases among a, c, g, t, not 'x'"},
        {{good, "--record", "g", "--max-box", "1001"},
         2,
         "--max-box 1001 is longer than the series of record 'g' in '" + good + "' (1000 bases)"},
        {{good, "--record", "tiny"},
         1,
         "record 'tiny' has a series of 12 bases, shorter than 4 * min box (32)"},
        {{good, "--record", "nope"},
         2,
         "no record 'nope' in '" + good + "'; its records: 'g', 'tiny'"},
        {{"/nonexistent/y.fa"}, 1, "quorvel-cli: /nonexistent/y.fa: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = Dfa(c.args);
        EXPECT_EQ(run.code, c.code) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // The record that can be analysed still is.
    const Outcome both = Dfa({good, "--format", "tsv"});
    EXPECT_EQ(both.code, 1);
    EXPECT_NE(both.out.find("g\t8\t125\t"), std::string::npos) << both.out;
}

}  // namespace
