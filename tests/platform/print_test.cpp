// Printing and preview of a view: one page drawn by OnDraw on a 96-dpi printer surface, to a
// PDF file without a display; and the scroll view's origin on screen.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/scroll_view.h"
#include "platform/win_app.h"
#include "tests/support/modal_answers.h"

namespace {

// Draws a horizontal line across picture row 150 and counts its paints.
class LineView : public CScrollView {
  public:
    void OnDraw(CDC* pDC) override {
        ++draws;
        pDC->MoveTo(0, 150);
        pDC->LineTo(400, 150);
    }
    // Notes the printer's settings and then hands over to the base class, which calls OnDraw for
    // the page. Without that call draws would stay 0.
    void OnPrint(CDC* pDC, CPrintInfo* info) override {
        resolution = info->m_pPrinter->resolution();
        preview = info->m_bPreview;
        CScrollView::OnPrint(pDC, info);
    }
    int draws = 0;
    int resolution = 0;
    bool preview = false;
};

class PrintTest : public testing::Test {
  protected:
    ModalAnswers answers_;  // First: it makes the QApplication.
    // Owns the printer that the view prints to, so the tests set its output format and file before
    // they call the view.
    CWinApp app_;
    LineView view_;
    QTemporaryDir folder_;
};

TEST_F(PrintTest, PrintsOnePageAtScreenResolutionToAPdfFile) {
    const QString pdf = folder_.filePath("page.pdf");
    app_.GetPrinter().setOutputFormat(QPrinter::PdfFormat);
    app_.GetPrinter().setOutputFileName(pdf);
    answers_.Answer([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    view_.OnFilePrint();
    EXPECT_EQ(view_.draws, 1);
    EXPECT_EQ(view_.resolution, 96);
    EXPECT_FALSE(view_.preview);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.startsWith("%PDF"));
    // The line end after the word matters: it keeps "/Type /Pages", the page tree's entry, out of
    // the count. Both kinds of line end are tried.
    EXPECT_EQ(content.count("/Type /Page\n") + content.count("/Type /Page\r"), 1);
}

TEST_F(PrintTest, CancelledPrintDialogPrintsNothing) {
    const QString pdf = folder_.filePath("none.pdf");
    app_.GetPrinter().setOutputFormat(QPrinter::PdfFormat);
    app_.GetPrinter().setOutputFileName(pdf);
    answers_.Answer([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    view_.OnFilePrint();
    EXPECT_EQ(view_.draws, 0);
    // Cancel must come before the printer is started, or an output file could be left behind.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintTest, PreviewDrawsThePageWithoutAPrintDialog) {
    bool was_preview_window = false;
    answers_.Answer([&](QWidget* dialog) {
        was_preview_window = qobject_cast<QPrintPreviewDialog*>(dialog) != nullptr;
        static_cast<QDialog*>(dialog)->reject();
    });
    view_.OnFilePrintPreview();
    EXPECT_TRUE(was_preview_window);
    // The preview may draw the page more than once, so only a minimum is checked.
    EXPECT_GE(view_.draws, 1);
    EXPECT_TRUE(view_.preview);
    EXPECT_EQ(view_.resolution, 96);
}

TEST(ScrollView, PaintsInPictureCoordinatesShiftedByTheScrollPosition) {
    ModalAnswers answers;
    LineView view;
    view.resize(200, 200);
    // The picture is larger than the 200 by 200 view, which leaves room to scroll down by 100.
    view.SetScrollSizes(MM_TEXT, {800, 3000});
    view.show();
    QImage before = view.grab().toImage();
    EXPECT_EQ(before.pixelColor(10, 150), QColor(Qt::black));
    view.ScrollToPosition({0, 100});
    QImage after = view.grab().toImage();
    // Picture row 150 less the scroll position 100 is view row 50. Row 150 of the view now shows
    // picture row 250, which is blank.
    EXPECT_EQ(after.pixelColor(10, 50), QColor(Qt::black));
    EXPECT_EQ(after.pixelColor(10, 150), QColor(Qt::white));
    EXPECT_EQ(view.GetScrollPosition(), (CPoint{0, 100}));
}

}  // namespace
