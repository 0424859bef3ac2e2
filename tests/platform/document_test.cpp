/*
 * Drives CDocument with an observer that records each hint, so a missing notification shows as an
 * empty list, and checks that the wait-cursor hooks run in pairs and can be removed.
 */
#include "platform/document.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordingView : DocumentObserver {
    std::vector<long> hints;
    void OnUpdate(DocumentObserver*, long hint) override { hints.push_back(hint); }
};

TEST(Document, UpdateAllViewsSkipsTheSender) {
    CDocument doc;
    RecordingView first, second;
    doc.AddView(&first);
    doc.AddView(&second);
    doc.UpdateAllViews(&first, 7);
    EXPECT_TRUE(first.hints.empty());
    EXPECT_EQ(second.hints, std::vector<long>{7});
}

TEST(Document, RemovedViewIsNoLongerNotified) {
    CDocument doc;
    RecordingView view;
    doc.AddView(&view);
    // Adding the view twice and removing it once must leave no entry behind, however the duplicate
    // was treated.
    doc.AddView(&view);
    doc.RemoveView(&view);
    doc.UpdateAllViews();
    EXPECT_TRUE(view.hints.empty());
    EXPECT_TRUE(doc.Views().empty());
}

TEST(Document, NewDocumentClearsModifiedFlagAndPath) {
    CDocument doc;
    doc.SetModifiedFlag();
    doc.SetPathName("/tmp/x.dna");
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), "");
}

TEST(WaitCursor, HooksRunAroundWork) {
    int depth = 0, peak = 0;
    CCmdTarget::SetWaitCursorHooks({[&] { peak = ++depth; }, [&] { --depth; }});
    CDocument doc;
    doc.BeginWaitCursor();
    doc.EndWaitCursor();
    // The hooks refer to this test's local variables and outlive the document, so they are
    // replaced before the test ends.
    CCmdTarget::SetWaitCursorHooks({});
    doc.BeginWaitCursor();  // No hooks: nothing happens.
    EXPECT_EQ(peak, 1);
    EXPECT_EQ(depth, 0);
}

}  // namespace
