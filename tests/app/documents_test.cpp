// Documents through the framework: New numbering, the framework's Open (Ctrl+O), the
// recent-file list, New Window, saving that writes nothing, and the questions on close and
// exit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>

#include "app/mainfrm.h"
#include "app/quorvel.h"
#include "platform/doc_template.h"
#include "platform/mdi_child_wnd.h"
#include "platform/resource_ids.h"
#include "platform/view.h"
#include "tests/support/app_harness.h"
#include "tests/support/pixels.h"

namespace {

using Items = std::vector<std::string>;

const std::string kData = QUORVEL_SOURCE_DIR "/tests/app/data/";

// Copies a fixture into the harness's folder, so a test may watch it for changes.
std::string CopyFixture(AppHarness& app, const std::string& name, const std::string& as) {
    const std::string target = app.TempPath(as);
    QFile::remove(QString::fromStdString(target));
    EXPECT_TRUE(QFile::copy(QString::fromStdString(kData + name), QString::fromStdString(target)));
    return target;
}

CDocument* ActiveDocument(AppHarness& app) {
    return app.ActiveView() ? app.ActiveView()->GetDocument() : nullptr;
}

TEST(New, TitlesCountPerType) {
    AppHarness app(AppHarness::Start::kDna);
    app.AnswerNew(1);
    app.Command(ID_FILE_NEW);
    app.AnswerNew(0);
    app.Key(QKeySequence("Ctrl+N"));
    app.AnswerNew(1);
    app.frame().m_wndToolBar.ButtonFor(ID_FILE_NEW)->trigger();
    EXPECT_EQ(app.ChildTitles(), (Items{"Dna1", "Txt1", "Dna2", "Txt2"}));
}

TEST(FrameworkOpen, CtrlOOpensANewUnboundWindowAndRemembersTheFile) {
    AppHarness app(AppHarness::Start::kDna);
    std::string title;
    QStringList filters;
    app.Answer([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        title = dialog->windowTitle().toStdString();
        filters = dialog->nameFilters();
        dialog->findChild<QLineEdit*>("fileNameEdit")
            ->setText(QString::fromStdString(kData + "short.dna"));
        static_cast<QDialog*>(dialog)->accept();
    });
    app.Key(QKeySequence("Ctrl+O"));
    EXPECT_EQ(title, "File Open");
    ASSERT_EQ(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith("DNA Files (*.dna)"));
    EXPECT_TRUE(filters[1].startsWith("TXT Files (*.txt)"));
    EXPECT_TRUE(filters[2].startsWith("All Files (*.*)"));

    EXPECT_EQ(app.ChildTitles(), (Items{"Dna1", "short.dna"}));
    CDocument* document = ActiveDocument(app);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(app.ActiveView()->GetDocTemplate()->GetResourceId(), IDR_DNATYPE);
    EXPECT_FALSE(app.Enabled(ID_DRAW_TABLE));  // Not bound for the view's commands.
    EXPECT_EQ(app.app().GetRecentFiles(), (Items{kData + "short.dna"}));

    // The menu's Open binds the active window's document instead: no window, title or
    // recent file comes of it.
    const std::string other = CopyFixture(app, "short.dna", "other.dna");
    app.AnswerFileDialog(other);
    app.Command(ID_FOPEN);
    EXPECT_TRUE(app.Enabled(ID_DRAW_TABLE));
    EXPECT_EQ(app.ChildTitles(), (Items{"Dna1", "short.dna"}));
    EXPECT_EQ(app.app().GetRecentFiles(), (Items{kData + "short.dna"}));
}

TEST(FrameworkOpen, TypeFollowsTheExtensionAndAnOpenFileIsOnlyActivated) {
    AppHarness app;
    app.AnswerFileDialog(kData + "words.txt");
    app.Key(QKeySequence("Ctrl+O"));
    app.AnswerFileDialog(kData + "short.dna");
    app.Key(QKeySequence("Ctrl+O"));
    EXPECT_EQ(app.ActiveView()->GetDocTemplate()->GetResourceId(), IDR_DNATYPE);
    app.AnswerFileDialog(kData + "words.txt");
    app.Key(QKeySequence("Ctrl+O"));
    EXPECT_EQ(app.ChildTitles(), (Items{"words.txt", "short.dna"}));
    EXPECT_EQ(app.ActiveView()->GetDocTemplate()->GetResourceId(), IDR_TXTTYPE);
}

TEST(FrameworkOpen, OnlyExistingFilesAreAccepted) {
    AppHarness app;
    app.Answer([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->reject();
    });
    app.Key(QKeySequence("Ctrl+O"));
    EXPECT_TRUE(app.ChildTitles().empty());
}

TEST(RecentFiles, FourNewestFirstShownNumberedAndKeptInTheProfile) {
    AppHarness app;
    std::vector<std::string> files;
    for (int i = 1; i <= 5; ++i) {
        files.push_back(CopyFixture(app, "short.dna", "seq" + std::to_string(i) + ".dna"));
        app.app().OpenDocumentFile(files.back());
    }
    // Already open: its window is activated, and the list does not change.
    app.app().OpenDocumentFile(files[2]);
    EXPECT_EQ(app.ActiveChild()->windowTitle().toStdString(), "seq3.dna");
    const Items expected{files[4], files[3], files[2], files[1]};
    EXPECT_EQ(app.app().GetRecentFiles(), expected);
    const Items menu = app.MenuItems("&File");
    EXPECT_EQ(std::count(menu.begin(), menu.end(), "Recent File"), 0);
    EXPECT_NE(std::find(menu.begin(), menu.end(), "&1 " + files[4]), menu.end());
    EXPECT_NE(std::find(menu.begin(), menu.end(), "&4 " + files[1]), menu.end());

    app.Restart();
    EXPECT_EQ(app.app().GetRecentFiles(), expected);
    EXPECT_EQ(app.MenuAction(ID_FILE_MRU_FILE1 + 3)->text().toStdString(), "&4 " + files[1]);
    app.Command(ID_FILE_MRU_FILE1 + 3);
    EXPECT_EQ(app.ChildTitles(), (Items{"seq2.dna"}));
    EXPECT_EQ(app.app().GetRecentFiles().front(), files[1]);
}

TEST(RecentFiles, AnAmpersandInANameIsShownAsIs) {
    AppHarness app;
    const std::string file = CopyFixture(app, "words.txt", "salt&pepper.txt");
    app.app().OpenDocumentFile(file);
    QString shown = app.MenuAction(ID_FILE_MRU_FILE1)->text();
    EXPECT_EQ(shown.toStdString(),
              "&1 " + QString::fromStdString(file).replace("&", "&&").toStdString());
}

TEST(RecentFiles, AVanishedFileIsRefusedAndForgotten) {
    AppHarness app;
    const std::string file = CopyFixture(app, "short.dna", "gone.dna");
    app.app().OpenDocumentFile(file);
    app.Command(ID_FILE_CLOSE);
    QFile::remove(QString::fromStdString(file));
    app.AnswerMessageBox(IDOK);
    app.Command(ID_FILE_MRU_FILE1);
    EXPECT_TRUE(app.ChildTitles().empty());
    EXPECT_TRUE(app.app().GetRecentFiles().empty());
    ASSERT_EQ(app.Messages().size(), 1u);
    EXPECT_EQ(app.Messages()[0].caption, "Quorvel for Windows");
    EXPECT_EQ(app.MenuItems("&File")[4], "Recent File");
}

TEST(NewWindow, SecondViewOnTheSameDocument) {
    AppHarness app(AppHarness::Start::kTxt);
    CDocument* document = ActiveDocument(app);
    app.Command(ID_WINDOW_NEW);
    EXPECT_EQ(app.ChildTitles(), (Items{"Txt1:1", "Txt1:2"}));
    EXPECT_EQ(ActiveDocument(app), document);
    const Items window = app.MenuItems("&Window");
    EXPECT_EQ(Items(window.end() - 3, window.end()), (Items{"-", "&1 Txt1:1", "&2 Txt1:2"}));

    app.ActiveChild()->close();
    app.Idle();
    EXPECT_EQ(app.ChildTitles(), (Items{"Txt1"}));
    EXPECT_EQ(ActiveDocument(app), document);
}

// Every way of saving leaves every file as it was and creates none.
class SavingWritesNothing : public testing::TestWithParam<int> {};

TEST_P(SavingWritesNothing, InTheFolderOfTheDocument) {
    AppHarness app;
    const std::string file = CopyFixture(app, "words.txt", "words.txt");
    const QByteArray before = [&] {
        QFile in(QString::fromStdString(file));
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }();
    const QStringList listing = QDir(QFileInfo(QString::fromStdString(file)).path()).entryList();
    app.app().OpenDocumentFile(file);
    CDocument* document = ActiveDocument(app);
    document->SetModifiedFlag();

    switch (GetParam()) {
        case 0:
            app.Key(QKeySequence("Ctrl+S"));
            break;
        case 1:
            app.Command(ID_FILE_SAVE);
            break;
        case 2:
            app.Command(ID_FILE_SAVE_AS);
            break;
        case 3:
            app.AnswerMessageBox(IDYES);
            app.Command(ID_FILE_CLOSE);
            break;
    }
    if (GetParam() != 3) {
        EXPECT_FALSE(document->IsModified());
    }
    QFile after(QString::fromStdString(file));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(QDir(QFileInfo(QString::fromStdString(file)).path()).entryList(), listing);
}

std::string SaveWayName(const testing::TestParamInfo<int>& info) {
    const char* names[] = {"CtrlS", "Save", "SaveAs", "YesOnClose"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Documents, SavingWritesNothing, testing::Values(0, 1, 2, 3), SaveWayName);

TEST(Saving, CtrlSReachesASequenceWindowWithoutASaveItem) {
    AppHarness app(AppHarness::Start::kDna);
    EXPECT_EQ(app.MenuAction(ID_FILE_SAVE), nullptr);
    ActiveDocument(app)->SetModifiedFlag();
    app.Key(QKeySequence("Ctrl+S"));
    EXPECT_FALSE(ActiveDocument(app)->IsModified());
}

TEST(Exit, AsksAboutModifiedDocumentsAndCancelStops) {
    AppHarness app(AppHarness::Start::kDna);
    app.AnswerNew(1);
    app.Command(ID_FILE_NEW);  // Txt1 stays unmodified: no question about it.
    app.app().GetDocTemplates()[0]->Documents()[0]->SetModifiedFlag();

    app.Answer([](QWidget* box) {
        const QImage picture = box->grab().toImage();
        picture.save(QUORVEL_BINARY_DIR "/save_question.png");
        EXPECT_TRUE(LooksLikeAFilledDialog(picture));
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)->click();
    });
    app.Command(ID_APP_EXIT);
    EXPECT_TRUE(app.frame().isVisible());
    EXPECT_EQ(app.ChildTitles(), (Items{"Dna1", "Txt1"}));
    ASSERT_EQ(app.Messages().size(), 1u);
    const AppHarness::Message& asked = app.Messages()[0];
    EXPECT_EQ(asked.text, "Save Changes to Dna1?");
    EXPECT_EQ(asked.caption, "Quorvel for Windows");
    EXPECT_EQ(asked.buttons, (Items{"Yes", "No", "Cancel"}));

    app.AnswerMessageBox(IDNO);
    app.Command(ID_APP_EXIT);
    EXPECT_FALSE(app.frame().isVisible());
    EXPECT_EQ(app.Messages().size(), 2u);
    EXPECT_TRUE(app.ChildTitles().empty());
}

TEST(Close, LastWindowOfAModifiedDocumentAsksAndCancelKeepsIt) {
    AppHarness app(AppHarness::Start::kDna);
    ActiveDocument(app)->SetModifiedFlag();
    app.Command(ID_WINDOW_NEW);
    app.ActiveChild()->close();  // Another window remains: no question.
    app.Idle();
    EXPECT_TRUE(app.Messages().empty());

    app.AnswerMessageBox(IDCANCEL);
    app.ActiveChild()->close();
    app.Idle();
    EXPECT_EQ(app.ChildTitles(), (Items{"Dna1"}));
    app.AnswerMessageBox(IDNO);
    app.Command(ID_FILE_CLOSE);
    EXPECT_TRUE(app.ChildTitles().empty());
    EXPECT_EQ(app.Messages().size(), 2u);
}

}  // namespace
