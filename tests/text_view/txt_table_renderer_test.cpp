#include "text_view/txt_table_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/recording_dc.h"
#include "ranked_list_fixture.h"

namespace {

using Calls = std::vector<std::string>;

const std::string kTitle =
    "NO'" + std::string(33, ' ') + "WORD" + std::string(15, ' ') + "APPEARENCE";

Calls Draw(CTxtDoc& doc, const TEXTMETRIC& metrics = RecordingDC::DefaultMetrics()) {
    RecordingDC rec(metrics);
    DrawTxtTable(rec, doc);
    return rec.calls();
}

std::vector<RecordedCall> DrawRecords(CTxtDoc& doc, CallKind kind) {
    RecordingDC rec;
    DrawTxtTable(rec, doc);
    return rec.records(kind);
}

// With the default metrics (w 8, h 16) two rows give the whole picture call by call.
TEST(TxtTable, TwoRowsCallByCall) {
    CTxtDoc doc;
    SetRankedList(doc, {{"the", 1234}, {"of", 7}});
    const Calls expected = {
        "SelectPen(PS_SOLID,1,255,120,0)",
        "TextOut(7,5," + kTitle + ")",
        "MoveTo(5,20)",
        "LineTo(405,20)",
        "SelectPen(PS_SOLID,1,0,0,0)",
        "SelectPen(PS_SOLID,1,0,0,130)",
        "TextOut(5,32,  1)",
        "TextOut(117,32,                   the)",
        "TextOut(325,32,1234)",
        "MoveTo(5,47)",
        "LineTo(405,47)",
        "SelectPen(PS_SOLID,1,0,0,130)",
        "TextOut(5,48,  2)",
        "TextOut(117,48,                    of)",
        "TextOut(325,48,  7)",
        "MoveTo(5,63)",
        "LineTo(405,63)",
        "MoveTo(5,5)",
        "LineTo(5,63)",
        "MoveTo(45,5)",
        "LineTo(45,63)",
        "MoveTo(301,5)",
        "LineTo(301,63)",
        "MoveTo(405,5)",
        "LineTo(405,63)",
        "SelectPen(PS_SOLID,1,0,0,0)",
    };
    EXPECT_EQ(Draw(doc), expected);
    // Drawing leaves the document's extent as constructed; the extent is a function apart.
    EXPECT_EQ(doc.m_sizeDoc, (CSize{800, 3000}));
    EXPECT_EQ(TxtTableExtent(), (CSize{500, 3000}));
}

// No row: title and rule as usual, then four column lines down to h + h/2 + 7 in the pen
// the surface had before the table began.
TEST(TxtTable, ReadyWithoutRowsDrawsFrameInHeldPen) {
    CTxtDoc doc;
    doc.m_ready = 1;
    const Calls expected = {
        "SelectPen(PS_SOLID,1,255,120,0)",
        "TextOut(7,5," + kTitle + ")",
        "MoveTo(5,20)",
        "LineTo(405,20)",
        "SelectPen(PS_SOLID,1,0,0,0)",
        "MoveTo(5,5)",
        "LineTo(5,31)",
        "MoveTo(45,5)",
        "LineTo(45,31)",
        "MoveTo(301,5)",
        "LineTo(301,31)",
        "MoveTo(405,5)",
        "LineTo(405,31)",
        "SelectPen(PS_SOLID,1,0,0,0)",
    };
    EXPECT_EQ(Draw(doc), expected);
    // Drawing leaves the document's extent as constructed; the extent is a function apart.
    EXPECT_EQ(doc.m_sizeDoc, (CSize{800, 3000}));
    EXPECT_EQ(TxtTableExtent(), (CSize{500, 3000}));
}

TEST(TxtTable, StopsAfter140RowsAndClosesOnTheLastRule) {
    CTxtDoc doc;
    SetRankedList(doc, DescendingRows(200, 1));
    const std::vector<RecordedCall> texts = DrawRecords(doc, CallKind::kTextOut);
    ASSERT_EQ(texts.size(), 1u + 3u * 140u);
    EXPECT_EQ(texts.back().text, " 61");  // Count of row 140: 200 - 140 + 1.
    EXPECT_EQ(texts[texts.size() - 3].text, "140");
    EXPECT_EQ(texts.back().points[0], (DrawPoint{325, 141 * 16}));  // y = 2256.

    const std::vector<RecordedCall> lines = DrawRecords(doc, CallKind::kLineTo);
    ASSERT_EQ(lines.size(), 1u + 140u + 4u);
    const int last_rule = 141 * 16 + 8 + 7;
    EXPECT_EQ(lines[140].points[1], (DrawPoint{405, last_rule}));
    for (std::size_t i = 141; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].points[1].y, last_rule);
        EXPECT_EQ(lines[i].pen.color(), RGB(0, 0, 130));
    }
}

TEST(TxtTable, StopsAtTheFirstEmptyRow) {
    CTxtDoc doc;
    SetRankedList(doc, {{"a", 3}, {"b", 2}, {"c", 0}, {"d", 1}});
    EXPECT_EQ(DrawRecords(doc, CallKind::kTextOut).size(), 1u + 3u * 2u);
}

TEST(TxtTable, TwentyLetterWordFillsItsField) {
    CTxtDoc doc;
    SetRankedList(doc, {{"abcdefghijklmnopqrst", 12}});
    const std::vector<RecordedCall> texts = DrawRecords(doc, CallKind::kTextOut);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2].text, "  abcdefghijklmnopqrst");
    EXPECT_EQ(texts[3].text, " 12");
}

// The layout follows the metrics of the surface's font: w 10, h 20 + 2 leading.
TEST(TxtTable, LayoutFollowsTheFontMetrics) {
    CTxtDoc doc;
    SetRankedList(doc, {{"word", 5}});
    TEXTMETRIC metrics = RecordingDC::DefaultMetrics();
    metrics.tmHeight = 20;
    metrics.tmExternalLeading = 2;
    metrics.tmAveCharWidth = 10;
    const Calls calls = Draw(doc, metrics);
    // h = 22: title rule at 11 + 12, row 1 at 44, its rule and the column ends at 44 + 18.
    for (const char* call : {"MoveTo(5,23)", "LineTo(505,23)", "TextOut(5,44,  1)",
                             "TextOut(145,44,                  word)", "TextOut(405,44,  5)",
                             "LineTo(505,62)", "LineTo(55,62)", "LineTo(375,62)"}) {
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
    }
}

}  // namespace

// Shows a band as [top, bottom) in failure messages; found by argument lookup, so it stands
// beside TableBand in the global namespace.
void PrintTo(const TableBand& band, std::ostream* out) {
    *out << "[" << band.top << ", " << band.bottom << ")";
}

namespace {

// Pages of a printed table: each band ends below a row's text and rule and the next begins at
// the following row's top, so no row is cut; a table that fits is one page as on screen.
TEST(TxtTable, PageBandsCutBetweenRows) {
    TEXTMETRIC small = RecordingDC::DefaultMetrics();
    small.tmHeight = 12;  // Its rules (y + 13) lie below the row's own 12 units.
    struct Case {
        const char* name;
        int rows;
        TEXTMETRIC metrics;
        int page_height;
        std::vector<TableBand> bands;
    };
    const Case cases[] = {
        {"fits", 3, RecordingDC::DefaultMetrics(), 1000, {{0, 1000}}},
        {"empty", 0, RecordingDC::DefaultMetrics(), 1000, {{0, 1000}}},
        // Rows at (i + 2) * 16: the first page holds rows 0..59, the second 60..121.
        {"140 rows",
         140,
         RecordingDC::DefaultMetrics(),
         1000,
         {{0, 992}, {992, 1984}, {1984, 2272}}},
        {"500 ranked, 140 shown",
         500,
         RecordingDC::DefaultMetrics(),
         1000,
         {{0, 992}, {992, 1984}, {1984, 2272}}},
        {"exactly two pages", 60, RecordingDC::DefaultMetrics(), 500, {{0, 496}, {496, 992}}},
        // Rows at (i + 2) * 12 end at their rule, 14 units below their top.
        {"rules below the row", 10, small, 100, {{0, 98}, {96, 146}}},
        {"page lower than a row",
         3,
         RecordingDC::DefaultMetrics(),
         10,
         {{0, 48}, {48, 64}, {64, 80}}},
    };
    for (const Case& c : cases) {
        CTxtDoc doc;
        SetRankedList(doc, DescendingRows(c.rows, 1));
        EXPECT_EQ(TxtTablePageBands(c.metrics, doc, c.page_height), c.bands) << c.name;
    }
}

}  // namespace
