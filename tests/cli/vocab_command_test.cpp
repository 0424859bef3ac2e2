#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli_test_support.h"

namespace {

using cli_test::Outcome;
using cli_test::WriteFile;

Outcome Vocab(const std::vector<std::string>& args) { return cli_test::Run(RunVocab, args); }

std::string Fixture(const std::string& name) {
    return std::string(QUORVEL_SOURCE_DIR) + "/tests/analysis/vocab/data/" + name;
}

// "b" and "a" tie at two: "b" came first. The fits of counts (2, 2, 1) were checked apart
// by maximising the likelihood numerically.
constexpr const char* kSmall = "B a b A c\n";

TEST(CliVocab, WritesRowsTotalsAndFitsInEveryFormat) {
    const std::string path = WriteFile("small.txt", kSmall);
    const Outcome json = Vocab({path, "--format", "json"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"file\": " + cli_test::PlainJsonString(path) +
                  ", \"rows\": [{\"rank\": 1, \"word\": \"b\", \"count\": 2, \"frequency\": 0.4}, "
                  "{\"rank\": 2, \"word\": \"a\", \"count\": 2, \"frequency\": 0.4}, "
                  "{\"rank\": 3, \"word\": \"c\", \"count\": 1, \"frequency\": 0.2}], "
                  "\"totals\": {\"tokens\": 5, \"types\": 3, \"hapax\": 1, \"ttr\": 0.6, "
                  "\"stopped\": 0, \"complete\": true}, "
                  "\"zipf\": {\"s\": 0.47740597047197353, \"s_stderr\": 0.972166976152106, "
                  "\"ols_slope\": -0.5629899530962328, "
                  "\"ranks\": 3}, "
                  "\"heaps\": {\"points\": [{\"tokens\": 5, \"types\": 3}], \"beta\": null, "
                  "\"K\": null}}\n");
    EXPECT_EQ(Vocab({path, "--format=tsv"}).out,
              "rank\tword\tcount\tfrequency\n1\tb\t2\t0.4\n2\ta\t2\t0.4\n3\tc\t1\t0.2\n");
    EXPECT_EQ(
        Vocab({path, "--format", "tsv", "--totals", "--top", "1"}).out,
        "name\tvalue\ntokens\t5\ntypes\t3\nhapax\t1\nttr\t0.6\nstopped\t0\n"
        "complete\tfalse\nzipf_s\t0.47740597047197353\nzipf_s_stderr\t0.972166976152106\n"
        "zipf_ols_slope\t-0.5629899530962328\nzipf_ranks\t3\nheaps_types_5\t3\nheaps_beta\tnan\n"
        "heaps_K\tnan\n");
    EXPECT_EQ(Vocab({path}).out,
              path +
                  ": 5 tokens, 3 types, 1 hapax, ttr 0.600000, 0 stopped\n"
                  "rank  word                   count  frequency\n"
                  "   1  b                          2  0.400000\n"
                  "   2  a                          2  0.400000\n"
                  "   3  c                          1  0.200000\n"
                  "zipf: s = 0.477406 (standard error 0.972167) over ranks 1..3; "
                  "least-squares slope -0.562990\n"
                  "heaps: not fitted (fewer than two points); types after 5 tokens: 3\n");
}

TEST(CliVocab, TopAllAndMinCountChooseTheRows) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "w" + std::string(1, 'a' + i % 26) + std::to_string(i / 26) + "x ";
    text += "wa0x wa0x wb0x\n";
    const std::string path = WriteFile("sixty.txt", text);
    const auto rows = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {path, "--format", "json"};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome run = Vocab(args);
        EXPECT_EQ(run.code, 0) << run.err;
        std::size_t n = 0;
        for (std::size_t at = 0; (at = run.out.find("\"rank\"", at)) != std::string::npos; ++at)
            ++n;
        const bool complete = run.out.find("\"complete\": true") != std::string::npos;
        return std::make_pair(n, complete);
    };
    EXPECT_EQ(rows({}), std::make_pair(std::size_t{60}, true));
    EXPECT_EQ(rows({"--top", "5"}), std::make_pair(std::size_t{5}, false));
    EXPECT_EQ(rows({"--min-count", "2"}), std::make_pair(std::size_t{2}, false));
    EXPECT_EQ(rows({"--top", "1", "--min-count", "2"}), std::make_pair(std::size_t{1}, false));
    EXPECT_EQ(rows({"--top", "0"}), std::make_pair(std::size_t{0}, false));

    // Text shows 50 rows unless told otherwise.
    const Outcome text_run = Vocab({path});
    EXPECT_NE(text_run.out.find("(50 of 60 types shown; --all shows every one)"),
              std::string::npos);
    EXPECT_EQ(Vocab({path, "--all"}).out.find("types shown"), std::string::npos);
}

TEST(CliVocab, SeveralFilesGiveOneResultEach) {
    const std::string one = WriteFile("one.txt", "alpha beta alpha\n");
    const std::string two = WriteFile("two.txt", "гамма\n");
    EXPECT_EQ(Vocab({one, two, "--format", "tsv"}).out,
              "file\trank\tword\tcount\tfrequency\n" + one + "\t1\talpha\t2\t0.6666666666666666\n" +
                  one + "\t2\tbeta\t1\t0.3333333333333333\n" + two + "\t1\tгамма\t1\t1\n");
    const Outcome json = Vocab({one, two, "--format", "json"});
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 2);
    EXPECT_EQ(json.out.find("{\"file\": " + cli_test::PlainJsonString(two)),
              json.out.find('\n') + 1);
}

// Real texts from translated manual pages: accented and Cyrillic words stay whole.
TEST(CliVocab, CountsRealFrenchAndRussianText) {
    const Outcome french = Vocab({Fixture("intro_fr.txt"), "--format", "tsv", "--all"});
    ASSERT_EQ(french.code, 0) << french.err;
    for (const char* row : {"\tcommandes\t8\t", "\td'unix\t2\t", "\toù\t2\t",
                            "\tl'utilisateur\t1\t", "\tinterpréteurs\t1\t", "\tmême\t1\t"}) {
        EXPECT_NE(french.out.find(row), std::string::npos) << row;
    }
    const Outcome stopped =
        Vocab({Fixture("intro_fr.txt"), "--format", "json", "--stop-words", "fr"});
    EXPECT_NE(stopped.out.find("\"tokens\": 120, \"types\": 100"), std::string::npos)
        << stopped.out;
    EXPECT_NE(stopped.out.find("\"stopped\": 94"), std::string::npos);

    const Outcome russian =
        Vocab({Fixture("intro_ru.txt"), "--format", "tsv", "--stop-words", "ru"});
    ASSERT_EQ(russian.code, 0) << russian.err;
    EXPECT_EQ(russian.out.substr(0, russian.out.find('\n', 40) + 1),
              "rank\tword\tcount\tfrequency\n1\tкоманды\t4\t0.029850746268656716\n");
    for (const char* row : {"\tобъёма\t1\t", "\tпользовательские\t3\t", "\tunix\t4\t"})
        EXPECT_NE(russian.out.find(row), std::string::npos) << row;
    EXPECT_EQ(russian.out.find("\tи\t"), std::string::npos);
}

TEST(CliVocab, WarnsOnceOfIllFormedBytes) {
    const std::string path = WriteFile("broken.txt", "good \xFF text \xC3");
    const Outcome run = Vocab({path, "--format", "tsv"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "rank\tword\tcount\tfrequency\n1\tgood\t1\t0.5\n2\ttext\t1\t0.5\n");
    EXPECT_EQ(run.err, "quorvel-cli: warning: '" + path +
                           "': 2 ill-formed byte sequences of UTF-8 replaced by U+FFFD\n");
    EXPECT_EQ(Vocab({path, "--encoding", "latin1", "--format", "tsv"}).err, "");
}

TEST(CliVocab, StopWordsFromAFile) {
    const std::string list = WriteFile("stop.txt", "Alpha\n\n  GAMMA  \n");
    const std::string text = WriteFile("text.txt", "alpha beta gamma beta\n");
    const Outcome run = Vocab({text, "--stop-words", list, "--format", "tsv", "--totals"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("tokens\t2\ntypes\t1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("stopped\t2\n"), std::string::npos);
}

TEST(CliVocab, RefusesBadUsageAndUnreadableInput) {
    const std::string path = WriteFile("ok.txt", "words\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{}, 2, "expects at least one FILE"},
        {{path, "--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{path, "--top", "many"}, 2, "--top takes a whole number, not 'many'"},
        {{path, "--top", "3", "--all"}, 2, "--top and --all do not go together"},
        {{path, "--min-count", "0"}, 2, "--min-count takes a whole number of at least 1"},
        {{path, "--zipf-ranks", "0"}, 2, "--zipf-ranks takes a whole number of at least 1"},
        {{path, "--threads", "0"}, 2, "--threads takes a number from 1 to 1024"},
        {{path, "--all=yes"}, 2, "unknown option '--all'"},
        {{path, "--totals"}, 2, "--totals goes with --format tsv"},
        {{path, "--format", "xml"}, 2, "unknown format 'xml'"},
        {{path, "--encoding", "no-such"}, 2, "unknown encoding 'no-such'"},
        {{path, path, "--picture", "p.png"}, 2, "--picture takes one FILE"},
        {{path, "--picture", "p.gif"}, 2, "--picture takes a file ending in .png, .svg or .pdf"},
        {{path + ".missing"}, 1, "No such file or directory"},
        {{cli_test::TestDir().string()}, 1, "Is a directory"},
        {{path, path + ".missing"}, 1, ".missing: No such file or directory"},
        {{path, "--stop-words", path + ".none"}, 1, ".none: No such file or directory"},
    };
    for (const Case& c : cases) {
        const Outcome run = Vocab(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.message;
    }
}

TEST(CliVocab, DrawsThePictureOfOneText) {
    const std::string picture = (cli_test::TestDir() / "russian.png").string();
    const Outcome run = Vocab({Fixture("intro_ru.txt"), "--picture", picture, "--top", "1"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string png = cli_test::Contents(picture);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The header's width and height, big-endian: 1000 x 480.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\xe8\0\0\x01\xe0", 8));
    std::filesystem::remove(picture);
}

TEST(CliVocab, ReadsStandardInputAndGivesTheSameResultOnAnyThreads) {
    const std::string fixture = Fixture("intro_ru.txt");
    const std::string binary = std::string(QUORVEL_BINARY_DIR) + "/cli/quorvel-cli";
    const auto run = [&](const std::string& command) {
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, got);
        EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0) << command;
        return out;
    };
    const std::string piped =
        run("cat '" + fixture + "' | '" + binary + "' vocab - --format json --threads 3");
    const std::string named =
        run("'" + binary + "' vocab '" + fixture + "' --format json --threads 1");
    EXPECT_EQ(piped.substr(piped.find(", \"rows\"")), named.substr(named.find(", \"rows\"")));
    EXPECT_EQ(piped.substr(0, 12), "{\"file\": \"-\"");
}

}  // namespace
