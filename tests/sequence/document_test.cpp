#include <gtest/gtest.h>

#include "input/memory_source.h"
#include "sequence/dnadoc.h"
#include "sequence_files.h"
#include "tests/input/growing_source.h"

namespace {

struct CountingView : DocumentObserver {
    int updates = 0;
    void OnUpdate(DocumentObserver*, long) override { ++updates; }
};

TEST(DnaDocument, NewDocumentHasTheDefaults) {
    CDnaDoc doc;
    doc.m_Length = 5;
    doc.m_A_up = 1;
    doc.m_Ready = 1;
    doc.OldFileName = "x.dna";
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_Length, 3);
    EXPECT_EQ((std::array{doc.m_A_dn, doc.m_A_up, doc.m_C_dn, doc.m_C_up, doc.m_G_dn, doc.m_G_up,
                          doc.m_T_dn, doc.m_T_up}),
              (std::array<int16_t, 8>{1, 0, 0, 1, 1, 0, 0, 1}));
    EXPECT_EQ(doc.limit_array, 200);
    EXPECT_EQ(doc.m_Ready + doc.m_Ready_Table + doc.m_Ready_Graph, 0);
    EXPECT_EQ(doc.ThisFileTableDone + doc.ThisFileGraphDone, 0);
    EXPECT_TRUE(doc.OldFileName.empty());
    EXPECT_EQ(doc.GetDocSize(), (CSize{800, 3000}));
}

TEST(DnaDocument, EachComputationMarksItsResultAndUpdatesViewsOnce) {
    CDnaDoc doc;
    CountingView view;
    doc.AddView(&view);
    doc.OldFileName = test_files::Write("doc.dna", test_files::GenBank("acgtacgtacgtttgcaaag"));
    doc.ReadFileTable();
    EXPECT_EQ(doc.m_Ready_Table, 1);
    EXPECT_EQ(doc.ThisFileTableDone, 1);
    EXPECT_EQ(doc.NewFileName, doc.OldFileName);
    EXPECT_EQ(view.updates, 1);
    doc.ReadFileGraph();
    EXPECT_EQ(doc.m_Ready_Graph, 1);
    EXPECT_EQ(doc.ThisFileGraphDone, 1);
    EXPECT_EQ(view.updates, 2);
    doc.RemoveView(&view);
}

TEST(DnaDocument, UnreadableFileIsRecordedAndRetried) {
    CDnaDoc doc;
    doc.OldFileName = test_files::Write("good_table.dna", test_files::GenBank("cccccc"));
    doc.ReadFileTable();
    ASSERT_EQ(doc.sort_arr[0].app, 2);
    for (const std::string& missing :
         {std::string("/nonexistent/quorvel.dna"), testing::TempDir()}) {
        doc.OldFileName = missing;
        doc.ReadFileTable();
        EXPECT_TRUE(doc.m_OpenFailed) << missing;
        EXPECT_EQ(doc.ThisFileTableDone, 0) << missing;
        EXPECT_EQ(doc.NewFileName, missing);
        // No count of the earlier file survives, and no word stands twice.
        EXPECT_EQ(doc.sort_arr[0].app, 0);
        EXPECT_EQ(doc.sort_arr[0].dna, "aaa");
        EXPECT_EQ(doc.sort_arr[1].dna, "gaa");
    }
    doc.OldFileName = test_files::Write("good_table.dna", test_files::GenBank("cccccc"));
    doc.ReadFileTable();
    EXPECT_FALSE(doc.m_OpenFailed);
    EXPECT_EQ(doc.ThisFileTableDone, 1);
}

// Every computation compares the file at its end with the file it opened.
TEST(DnaDocument, AFileThatChangesWhileReadIsReported) {
    const std::string file = test_files::GenBank("acgtacgtacgtttgcaaag");
    CDnaDoc doc;
    doc.OldFileName = "growing.dna";
    for (const bool growing : {true, false, true}) {
        doc.open_input = growing ? input_test::GrowingOpener(file) : input::MemoryOpener(file);
        doc.ReadFileTable();
        EXPECT_EQ(doc.m_InputChanged, growing) << "table";
        doc.flag_eq_file = 0;
        doc.ReadFileGraph();
        EXPECT_EQ(doc.m_InputChanged, growing) << "walk";
        doc.min_num = 3;
        doc.max_num = 9;
        doc.flag_eq_file = 1;
        doc.ReadFileGraph();
        EXPECT_EQ(doc.m_InputChanged, growing) << "zoom";
        EXPECT_FALSE(doc.m_OpenFailed);
    }
}

// A document that never read a file holds none and empties its rows; it goes without
// touching anything that was never set (the sanitizer builds would stop here).
TEST(DnaDocument, AnUnusedDocumentHoldsNoFileAndEmptiesItsRows) {
    auto doc = std::make_unique<CDnaDoc>();
    doc->free_sort_arr();
    EXPECT_FALSE(doc->fp.IsOpen());
    for (const CDnaDoc::sort& row : doc->sort_arr) {
        EXPECT_EQ(row.app, 0);
        EXPECT_TRUE(row.dna.empty());
    }
    doc.reset();
}

}  // namespace
