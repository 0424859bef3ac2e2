#include "sequence_view/word_table_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/recording_dc.h"
#include "genbank_fixture.h"
#include "sequence/dnadoc.h"

namespace {

const std::string kStockPen = "SelectPen(PS_SOLID,1,0,0,0)";
const std::string kRed = "SelectPen(PS_SOLID,1,255,120,0)";
const std::string kBlue = "SelectPen(PS_SOLID,1,0,0,130)";

// A document with the table of the worked example: one line, acgtacgtac gtttgcaaag.
class WordTableTest : public ::testing::Test {
  protected:
    void Compute(int length) {
        const auto dir = FreshTestDir("table");
        doc.OnNewDocument();
        doc.OldFileName = WriteGenBank(dir / "example.dna", "acgtacgtacgtttgcaaag").string();
        doc.m_Length = length;
        doc.ReadFileTable();
    }
    CDnaDoc doc;
};

std::string Word(const std::string& word) {
    return "  " + std::string(20 - word.size(), ' ') + word;
}

TEST_F(WordTableTest, WorkedExampleLaysOutTitleRowsAndColumns) {
    Compute(3);
    RecordingDC dc;  // Default font: 8 units wide, 16 high a line.
    const StatusPanes panes = DrawWordTable(dc, doc);

    const std::vector<std::string>& calls = dc.calls();
    const std::vector<std::string> head = {
        kRed,
        "TextOut(7,5,NO'                      DNA STRING                 APPEARENCE)",
        "MoveTo(5,20)",
        "LineTo(405,20)",
        kStockPen,
        kBlue,
        "TextOut(5,32,  1)",
        "TextOut(117,32," + Word("caa") + ")",
        "TextOut(325,32,  1)",
        "MoveTo(5,47)",
        "LineTo(405,47)",
        kBlue,
        "TextOut(5,48,  2)",
        "TextOut(117,48," + Word("gta") + ")",
        "TextOut(325,48,  1)",
        "MoveTo(5,63)",
        "LineTo(405,63)"};
    ASSERT_GE(calls.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + head.size()), head);

    // 64 rows for L = 3; the last one at y = 65 * 16, its rule at 1055, where the four column
    // lines end: the table is closed below and open above.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), kBlue), 64);
    const std::vector<std::string> tail = {
        "TextOut(5,1040, 64)",   "TextOut(117,1040," + Word(doc.sort_arr[63].dna) + ")",
        "TextOut(325,1040,  0)", "MoveTo(5,1055)",
        "LineTo(405,1055)",      "MoveTo(5,5)",
        "LineTo(5,1055)",        "MoveTo(45,5)",
        "LineTo(45,1055)",       "MoveTo(301,5)",
        "LineTo(301,1055)",      "MoveTo(405,5)",
        "LineTo(405,1055)",      kStockPen};
    EXPECT_EQ(std::vector<std::string>(calls.end() - tail.size(), calls.end()), tail);

    EXPECT_EQ(panes, (StatusPanes{"Length:3", ""}));
    // Drawing leaves the document's extent as constructed; the extent is a function apart.
    EXPECT_EQ(doc.m_sizeDoc, (CSize{800, 3000}));
    EXPECT_EQ(WordTableExtent(), (CSize{500, 3000}));
}

TEST_F(WordTableTest, LayoutFollowsTheFontMetricsWithExternalLeading) {
    Compute(4);
    TEXTMETRIC metrics;
    metrics.tmHeight = 13;
    metrics.tmExternalLeading = 2;  // h = 15, h / 2 = 7
    metrics.tmAveCharWidth = 7;
    RecordingDC dc(metrics);
    const StatusPanes panes = DrawWordTable(dc, doc);

    const std::vector<std::string>& calls = dc.calls();
    EXPECT_EQ(calls[2], "MoveTo(5,19)");
    EXPECT_EQ(calls[3], "LineTo(355,19)");
    // L = 4: 200 rows, the most frequent acgt 3 times first; the last row at y = 201 * 15.
    EXPECT_EQ(calls[6], "TextOut(5,30,  1)");
    EXPECT_EQ(calls[7], "TextOut(103,30," + Word("acgt") + ")");
    EXPECT_EQ(calls[8], "TextOut(285,30,  3)");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "TextOut(5,3015,200)"), calls.end());
    EXPECT_EQ(calls.end()[-2], "LineTo(355,3029)");
    EXPECT_EQ(calls.end()[-4], "LineTo(264,3029)");
    EXPECT_EQ(panes.pane2, "Length:4");
}

TEST(WordTable, CountsAbove999WidenTheirField) {
    CDnaDoc doc;
    doc.OnNewDocument();
    doc.limit_array = 1;
    doc.sort_arr[0].app = 123456;
    doc.sort_arr[0].dna = "gattac";
    RecordingDC dc;
    DrawWordTable(dc, doc);
    EXPECT_EQ(dc.calls()[8], "TextOut(325,32,123456)");
}

}  // namespace
