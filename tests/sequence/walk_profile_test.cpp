#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/trace.h"
#include "sequence/dnadoc.h"
#include "sequence_files.h"

namespace {

// Default directions: a and g step down, c and t up; anything else 0.
int Delta(char c) { return c == 'c' || c == 't' ? 1 : (c == 'a' || c == 'g' ? -1 : 0); }

struct Profile {
    int64_t first, last, scale, blocks, base, max_step;
    std::vector<int64_t> points;
    friend bool operator==(const Profile&, const Profile&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Profile& p) {
        out << "first " << p.first << " last " << p.last << " scale " << p.scale << " blocks "
            << p.blocks << " base " << p.base << " max_step " << p.max_step << " points";
        for (int64_t v : p.points) out << ' ' << v;
        return out;
    }
};

Profile ProfileOf(const CDnaDoc& doc) {
    Profile p{doc.min_num, doc.max_num, doc.scale, doc.max_array, doc.base, doc.max_step, {}};
    for (int i = 0; i < doc.max_array; ++i) p.points.push_back(doc.step[i]);
    return p;
}

void FreshWalk(CDnaDoc& doc) {
    doc.m_Ready_Graph = 0;
    doc.flag_eq_file = 0;
    doc.ReadFileGraph();
}

void Zoom(CDnaDoc& doc, int64_t first, int64_t last) {
    doc.min_num = first;
    doc.max_num = last;
    doc.flag_eq_file = 1;
    doc.ReadFileGraph();
}

// A sequence in the GenBank layout of some width and group size, and the walk that any range
// of it must give: it starts exactly at `first`, ends with the whole group that holds `last`
// (or at the end of the data), and its base is the true level before `first`.
struct Layout {
    std::string bases;
    int width;
    int group;

    size_t GroupEnd(int64_t position) const {  // One past the group holding `position`.
        const int64_t index = position - 1;
        const int64_t line = index / width * width;
        const int64_t end = line + ((index - line) / group + 1) * group;
        return static_cast<size_t>(std::min<int64_t>({end, line + width, int64_t(bases.size())}));
    }

    Profile Walk(int32_t first, int32_t last, int32_t whole_last) const {
        const int64_t size = static_cast<int64_t>(bases.size());
        const int64_t from = first - 1;
        int64_t to = size;
        if (first > last) {
            to = from;  // Reversed: the start lies past the end bound, whatever the end.
        } else if (last != whole_last && last <= size) {
            to = static_cast<int64_t>(GroupEnd(last));
        }
        std::string_view range;
        if (from < size && from < to) range = std::string_view(bases).substr(from, to - from);
        Profile p{first, 0, 1, 0, 0, 0, {}};
        for (int64_t i = 0; i < std::min(from, size); ++i) p.base += Delta(bases[i]);
        if (first == 1) p.base = 0;
        const int64_t span = int64_t{last} - first;
        int64_t blocks_allowed = 601;
        if (span + 60 < 600) {
            blocks_allowed = std::max<int64_t>(span + 61, 0);
        } else {
            p.scale = static_cast<int32_t>((span + 60) / 600 + 1);
        }
        std::vector<int64_t> entries = {0};
        size_t read = 0;
        bool more = true;
        while (int64_t(entries.size()) - 1 < std::min<int64_t>(blocks_allowed, 600) && more) {
            int32_t sum = 0;
            for (int i = 0; i < p.scale; ++i) {
                if (read == range.size()) {
                    more = false;
                    break;
                }
                sum += Delta(range[read++]);
            }
            entries.push_back(entries.back() + sum);
        }
        p.blocks = static_cast<int64_t>(entries.size()) - 2;
        p.last = first + static_cast<int64_t>(read) - 1;
        for (size_t i = 1; i < entries.size(); ++i)
            p.max_step = std::max(p.max_step, std::abs(entries[i]));
        p.points.assign(entries.begin(), entries.begin() + std::max<int64_t>(p.blocks, 0));
        return p;
    }
};

std::string RandomBases(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bases;
    for (size_t i = 0; i < count; ++i) {
        const int r = static_cast<int>(random() % 64);
        bases += r == 0 ? 'n' : "acgt"[r % 4];
    }
    return bases;
}

TEST(WalkProfile, WorkedExampleInBlocksOfThreeAndOne) {
    // 1200 bases of c, then the 20 bases of the example at positions 1201..1220.
    const std::string bases = std::string(1200, 'c') + "acgtacgtacgtttgcaaag";
    CDnaDoc doc;
    doc.OldFileName = test_files::Write("example20.dna", test_files::GenBank(bases));
    FreshWalk(doc);
    Zoom(doc, 1201, 1201 + 1219);  // D = 1219: blocks of 3; the range runs past the data.
    EXPECT_EQ(ProfileOf(doc), (Profile{1201, 1220, 3, 6, 1200, 2, {0, -1, 0, -1, 0, 1}}));
    EXPECT_EQ(doc.step[6], 0);
    EXPECT_EQ(doc.step[7], -2);
    Zoom(doc, 1201, 1220);
    EXPECT_EQ(doc.scale, 1);
    EXPECT_EQ(doc.max_array, 20);
    EXPECT_EQ(doc.max_step, 2);
    EXPECT_EQ(doc.step[21], doc.step[20]);
}

TEST(WalkProfile, FreshWalkOf1064Bases) {
    CDnaDoc doc;
    doc.OldFileName = test_files::Write("b1064.dna", test_files::GenBank(RandomBases(1064, 3)));
    ASSERT_TRUE(doc.fp.Open(input::OpenFile(doc.OldFileName).source));
    ASSERT_TRUE(doc.Find_max_min());
    doc.fp.Close();
    EXPECT_EQ(doc.init_min_num, 1);
    EXPECT_EQ(doc.init_max_num, 1021);
    FreshWalk(doc);
    EXPECT_EQ(doc.scale, 2);
    EXPECT_EQ(doc.max_num, 1064);
    EXPECT_EQ(doc.init_max_num, 1064);
    EXPECT_EQ(doc.max_array, 532);
    EXPECT_EQ(doc.m_Ready_Graph, 1);
    EXPECT_EQ(doc.ThisFileGraphDone, 1);
}

TEST(WalkProfile, BlockSizeByRange) {
    const std::pair<int32_t, int32_t> cases[] = {{1, 1},    {100, 1},  {540, 1},  {541, 2},
                                                 {1140, 2}, {1141, 3}, {1740, 3}, {10000, 17}};
    CDnaDoc doc;
    doc.OldFileName = test_files::Write("b12000.dna", test_files::GenBank(RandomBases(12000, 4)));
    FreshWalk(doc);
    for (const auto& [positions, scale] : cases) {
        Zoom(doc, 2, 1 + positions);
        EXPECT_EQ(doc.scale, scale) << positions << " positions";
    }
}

TEST(WalkProfile, RangeBoundsAroundTheFirstLineEnd) {
    const Layout layout{RandomBases(500, 5), 60, 10};
    CDnaDoc doc;
    doc.OldFileName = test_files::Write("bounds.dna", test_files::GenBank(layout.bases));
    FreshWalk(doc);
    for (const int32_t first : {1, 2, 59, 60, 61, 62, 500, 501, 9999}) {
        for (const int32_t last : {1, 59, 60, 61, 120, 500, 700}) {
            Zoom(doc, first, last);
            EXPECT_EQ(ProfileOf(doc), layout.Walk(first, last, 500)) << first << ":" << last;
        }
    }
}

// Range bounds are exact for any line width and group size, CR LF included.
TEST(WalkProfile, AnyLayoutMatchesTheOracle) {
    const int layouts[][2] = {{60, 10}, {50, 7}, {60, 60}, {10, 3}, {1, 1}, {37, 5}};
    std::mt19937 random(11);
    for (const auto& [width, group] : layouts) {
        for (const char* eol : {"\n", "\r\n"}) {
            // Zooms start from marked lines: every line, every 7th, or only the first.
            for (const int32_t marked : {1, 7, 1024}) {
                const Layout layout{RandomBases(2000 + random() % 500, random()), width, group};
                const int32_t size = static_cast<int32_t>(layout.bases.size());
                CDnaDoc doc;
                doc.marked_lines = marked;
                doc.OldFileName = test_files::Write(
                    "layout.dna", test_files::GenBank(layout.bases, width, group, eol));
                FreshWalk(doc);
                ASSERT_EQ(doc.init_max_num, size) << width << "/" << group;
                for (int k = 0; k < 40; ++k) {
                    const int32_t first = 1 + static_cast<int32_t>(random() % (size + 20));
                    const int32_t last = 1 + static_cast<int32_t>(random() % (size + 20));
                    Zoom(doc, first, last);
                    ASSERT_EQ(ProfileOf(doc), layout.Walk(first, last, size))
                        << width << "/" << group << " " << first << ":" << last << " marks every "
                        << marked;
                }
            }
        }
    }
}

TEST(WalkProfile, BaseIsTheTrueLevelAfterAnyZoomSequence) {
    const Layout layout{RandomBases(3000, 6), 60, 10};
    CDnaDoc doc;
    doc.OldFileName = test_files::Write("levels.dna", test_files::GenBank(layout.bases));
    FreshWalk(doc);
    const std::pair<int32_t, int32_t> zooms[] = {{1001, 2000}, {1500, 1600}, {37, 90}, {1, 3000}};
    for (const auto& [first, last] : zooms) {
        Zoom(doc, first, last);
        EXPECT_EQ(doc.base, layout.Walk(first, last, 3000).base) << first;
    }
}

TEST(WalkProfile, ReversedAndEmptyRangesKeepTheWholeRange) {
    CDnaDoc doc;
    doc.OldFileName = test_files::Write("rev.dna", test_files::GenBank(RandomBases(2000, 8)));
    FreshWalk(doc);
    Zoom(doc, 100, 50);  // D + 61 > 0: one block begun, left empty.
    EXPECT_EQ(doc.max_array, 0);
    EXPECT_EQ(doc.max_num, 99);
    EXPECT_EQ(doc.step[1], 0);
    Zoom(doc, 1000, 1);  // D + 61 <= 0: no block begun.
    EXPECT_EQ(doc.max_array, -1);
    EXPECT_EQ(doc.max_num, 999);
    Zoom(doc, 5000, 6000);  // Beyond the data.
    EXPECT_EQ(doc.max_array, 0);
    EXPECT_EQ(doc.max_step, 0);
    EXPECT_EQ(doc.init_min_num, 1);
    EXPECT_EQ(doc.init_max_num, 2000);
}

// Before any walk the whole range ends at the last line's number (61 here, with 120 bases);
// a reversed range ending there reads nothing either, rather than running on to the end.
TEST(WalkProfile, ReversedRangeEndingAtTheWholeRangesLastReadsNothing) {
    CDnaDoc doc;
    doc.OldFileName = test_files::Write("rev61.dna", test_files::GenBank(RandomBases(120, 9)));
    Zoom(doc, 87, 61);
    EXPECT_EQ(doc.init_max_num, 61);
    EXPECT_EQ(doc.max_array, 0);
    EXPECT_EQ(doc.max_num, 86);
    EXPECT_EQ(doc.max_step, 0);
    EXPECT_EQ(doc.step[1], 0);
}

// A locate takes the last line in file order numbered at most the position sought, so lines
// out of order are followed as written, with or without a fresh walk before.
TEST(WalkProfile, LinesOutOfOrderUseTheLastFittingLine) {
    const std::string path = test_files::Write(
        "out_of_order.dna",
        "ORIGIN\n1 cccccccccc\n11 aaaaaaaaaa\n21 tttttttttt\n11 cccccccccc\n//\n");
    for (const bool fresh_walk_first : {false, true}) {
        for (const int32_t marked : {1, 1024}) {
            CDnaDoc doc;
            doc.marked_lines = marked;
            doc.OldFileName = path;
            if (fresh_walk_first) FreshWalk(doc);
            Zoom(doc, 15, 15);
            EXPECT_EQ(ProfileOf(doc), (Profile{15, 20, 1, 6, 14, 6, {0, 1, 2, 3, 4, 5}}))
                << fresh_walk_first << " " << marked;
        }
    }
}

// A zoom that starts from the marks of earlier scans gives what a zoom of a fresh document
// gives, which scans from the first line: on irregular files too (lines out of order, lines
// without numbers, numbers read as groups, upper case, CR LF, NUL), and after the directions
// changed without a fresh walk.
TEST(WalkProfile, ZoomsFromMarkedLinesEqualZoomsFromTheFirstLine) {
    std::mt19937 random(77);
    std::string irregular = "LOCUS x\nORIGIN\n";
    for (int line = 0, number = 1; line < 400; ++line) {
        const int roll = static_cast<int>(random() % 20);
        if (roll == 0) {
            irregular += "    " + std::to_string(number / 2 + 1) + " ";  // Out of order.
        } else if (roll == 1) {
            irregular += "   ";  // No number: its groups run on from the line before.
        } else if (roll == 2) {
            irregular += std::to_string(number) + "\n" + std::to_string(number + 9) + " ";
        } else {
            irregular += std::to_string(number) + " ";
        }
        const std::string bases = RandomBases(random() % 70, random());
        for (size_t g = 0; g < bases.size(); g += 10) irregular += bases.substr(g, 10) + " ";
        if (roll == 3) irregular += "ACGTN ";
        if (roll == 4) irregular += std::string("a\0c", 3) + " ";
        irregular += roll == 5 ? "\r\n" : "\n";
        number += 60;
    }
    irregular += "//\n";
    const std::string files[] = {test_files::GenBank(RandomBases(30000, 12)), irregular};
    for (const std::string& content : files) {
        const std::string path = test_files::Write("marked.dna", content);
        CDnaDoc marked;
        marked.marked_lines = 3;
        marked.OldFileName = path;
        FreshWalk(marked);
        const int32_t whole = marked.init_max_num;
        for (int k = 0; k < 60; ++k) {
            if (k == 30) marked.m_A_up = 1;  // Levels of other directions: the marks go.
            const int32_t first = 1 + static_cast<int32_t>(random() % (whole + 50));
            const int32_t last = first + static_cast<int32_t>(random() % 3000) - 200;
            Zoom(marked, first, last);
            CDnaDoc scanned;
            scanned.marked_lines = 1 << 30;
            scanned.m_A_up = marked.m_A_up;
            scanned.OldFileName = path;
            Zoom(scanned, first, last);
            ASSERT_EQ(ProfileOf(marked), ProfileOf(scanned)) << first << ":" << last;
        }
        EXPECT_GT(marked.LineMarks().size(), 50u);
    }
}

TEST(WalkProfile, DirectionsFollowTheUpFlags) {
    CDnaDoc doc;
    doc.OldFileName = test_files::Write("dirs.dna", test_files::GenBank("aaaacccgg"));
    doc.m_A_up = 1;
    doc.m_C_up = 0;
    doc.m_G_up = 0;
    doc.m_G_dn = 0;  // Both flags 0: the base steps down.
    FreshWalk(doc);
    EXPECT_EQ(doc.step[4], 4);
    EXPECT_EQ(doc.step[9], -1);
    EXPECT_EQ(doc.max_step, 4);
}

TEST(WalkProfile, NonBaseCharactersTakeAPositionAndAreTraced) {
    CDnaDoc doc;
    doc.OldFileName = test_files::Write("nonbase.dna", "ORIGIN\n1 ccNNc Cc gg\n");
    std::vector<std::string> messages;
    SetTraceSink([&](std::string_view message) { messages.emplace_back(message); });
    FreshWalk(doc);
    SetTraceSink(nullptr);
    EXPECT_EQ(messages, std::vector<std::string>(2, "problem  \n"));
    // "Cc" is a group like any other: its upper-case C is the base c.
    EXPECT_EQ(doc.max_num, 9);
    EXPECT_EQ((std::vector<int32_t>(doc.step.begin(), doc.step.begin() + 10)),
              (std::vector<int32_t>{0, 1, 2, 2, 2, 3, 4, 5, 4, 3}));
}

// A sequence section of a single line ends its whole range at 1, the number of its only line
// (not 0), until a walk has read further positions.
TEST(WalkProfile, SingleLineSectionEndsTheWholeRangeAtOneUntilWalked) {
    CDnaDoc doc;
    doc.init_max_num = 123456;  // Left from an earlier file: must not be taken for this one.
    doc.OldFileName = test_files::Write("one_line.dna", "ORIGIN\n1 " + std::string(30, 'c') + "\n");
    ASSERT_TRUE(doc.fp.Open(input::OpenFile(doc.OldFileName).source));
    ASSERT_TRUE(doc.Find_max_min());
    doc.fp.Close();
    EXPECT_EQ(doc.init_max_num, 1);
    FreshWalk(doc);
    EXPECT_EQ(doc.scale, 1);
    EXPECT_EQ(doc.max_num, 30);
    EXPECT_EQ(doc.init_max_num, 30);
    EXPECT_EQ(doc.step[30], 30);
}

// Every whole-range scan that fails leaves one consistent empty profile.
TEST(WalkProfile, FailedWholeRangeScanGivesTheEmptyProfile) {
    const std::pair<const char*, const char*> cases[] = {
        {"no_origin", "LOCUS x\n1 acgt\n"},
        {"no_token_after_origin", "LOCUS x\nORIGIN\n\n"},
        {"first_number_not_1", "ORIGIN\n       61 acgt\n"},
        {"not_numbered", "ORIGIN\nacgt acgt\n"},
    };
    const std::string good =
        test_files::Write("good.dna", test_files::GenBank(RandomBases(700, 9)));
    for (const auto& [name, content] : cases) {
        CDnaDoc doc;
        doc.OldFileName = good;
        FreshWalk(doc);
        doc.OldFileName = test_files::Write(std::string(name) + ".dna", content);
        FreshWalk(doc);
        EXPECT_EQ(ProfileOf(doc), (Profile{1, 0, 1, 0, 0, 0, {}})) << name;
        EXPECT_EQ(doc.init_min_num, 0) << name;
        EXPECT_EQ(doc.init_max_num, 0) << name;
        EXPECT_EQ(doc.step[1], 0) << name;
        EXPECT_EQ(doc.m_Ready_Graph, 1) << name;
        EXPECT_FALSE(doc.m_OpenFailed) << name;
        Zoom(doc, 5, 60);  // A zoom after it finds nothing either.
        EXPECT_EQ(doc.max_array, 0) << name;
    }
}

TEST(WalkProfile, ZoomNeverUsesPositionsOfAnotherFileState) {
    const Layout before{RandomBases(3000, 12), 60, 10};
    const Layout after{"gggggggggggggggggggggggggggggggggggggg" + RandomBases(2500, 13), 60, 10};
    const std::string path = test_files::Write("changes.dna", test_files::GenBank(before.bases));
    CDnaDoc doc;
    doc.OldFileName = path;
    FreshWalk(doc);
    test_files::Write("changes.dna", test_files::GenBank(after.bases));
    Zoom(doc, 1001, 2000);
    EXPECT_EQ(ProfileOf(doc), after.Walk(1001, 2000, 2521));
    EXPECT_EQ(doc.init_max_num, 2521);
    // Another file chosen, then a zoom without a fresh walk.
    const Layout other{RandomBases(1500, 14), 50, 7};
    doc.OldFileName = test_files::Write("other.dna", test_files::GenBank(other.bases, 50, 7));
    Zoom(doc, 300, 900);
    EXPECT_EQ(ProfileOf(doc), other.Walk(300, 900, 1451));
}

TEST(WalkProfile, VanishedFileIsReportedNotShownAsResult) {
    CDnaDoc doc;
    doc.OldFileName = test_files::Write("gone.dna", test_files::GenBank(RandomBases(900, 15)));
    FreshWalk(doc);
    std::filesystem::remove(doc.OldFileName);
    Zoom(doc, 10, 500);
    EXPECT_TRUE(doc.m_OpenFailed);
    EXPECT_EQ(doc.ThisFileGraphDone, 0);
    EXPECT_EQ(ProfileOf(doc), (Profile{1, 0, 1, 0, 0, 0, {}}));
    doc.OldFileName = test_files::Write("back.dna", test_files::GenBank(RandomBases(900, 15)));
    FreshWalk(doc);
    EXPECT_FALSE(doc.m_OpenFailed);
    EXPECT_EQ(doc.max_num, 900);
}

// Positions past 2^31 - 1: a record whose second sequence line is numbered 3,000,000,001
// stands for one of three billion bases without the file holding them. The whole range, the
// zoom bounds, the carried level and the positions read are exact, on one thread and on many
// with chunk ends everywhere.
TEST(WalkProfile, PositionsPastTwoToTheThirtyFirst) {
    const std::string far_line = "3000000001";
    std::string text = "LOCUS       FAR   3000000060 bp    DNA     linear\nORIGIN\n        1";
    for (int g = 0; g < 6; ++g) text += " tttttttttt";  // Level 60 after the first line.
    text += "\n" + far_line;
    for (int g = 0; g < 6; ++g) text += g < 3 ? " cccccccccc" : " aaaaaaaaaa";  // Up 30, down 30.
    text += "\n//\n";
    const std::string path = test_files::Write("far.dna", text);
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        CDnaDoc doc;
        doc.OldFileName = path;
        doc.threads = threads;
        doc.chunk_bytes = 7;
        doc.marked_lines = 1;
        FreshWalk(doc);
        EXPECT_EQ(doc.init_max_num, 3000000001);  // The last line's number, whole.
        EXPECT_EQ(doc.scale, 5000001);            // (3e9 + 60) / 600 + 1.
        EXPECT_EQ(doc.max_num, 120);              // The 120 bases read, in one block.

        // The second line's bases, from its number on: the level 60 carried into base.
        Zoom(doc, 3000000001, 3000000060);
        Profile expected{3000000001, 3000000060, 1, 60, 60, 30, {}};
        for (int k = 0; k < 60; ++k) expected.points.push_back(k <= 30 ? k : 60 - k);
        EXPECT_EQ(ProfileOf(doc), expected);
        EXPECT_EQ(doc.init_max_num, 3000000060);  // Raised to the last base read.

        // From the middle of the line: the level after its thirty c's.
        Zoom(doc, 3000000031, 3000000060);
        expected = Profile{3000000031, 3000000060, 1, 30, 90, 30, {}};
        for (int k = 0; k < 30; ++k) expected.points.push_back(-k);
        EXPECT_EQ(ProfileOf(doc), expected);
    }
}

}  // namespace
