// The text window in the running application: its Open command and the file tests, the
// enabling of Table and Graph, the status pane, the memory report, further windows, and the
// pictures on screen, in print preview and on a PDF printer.
#include "text_view/txtview.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "app/mainfrm.h"
#include "app/quorvel.h"
#include "platform/cmd_ui.h"
#include "platform/mdi_child_wnd.h"
#include "platform/resource_ids.h"
#include "platform/trace.h"
#include "sample_text.h"
#include "tests/input/growing_source.h"
#include "tests/support/app_harness.h"

namespace {

using Lines = std::vector<std::string>;

const char kOnlyTxt[] = "ONLY TXT FILES ! (*.txt)";
const char kInvalid[] = "Invalid Filename or Filepath";
const char kNoMemory[] = "NOT ENOUGH MEMORY IN SYSTEME please release one of your document";

// Where the pictures of these tests are left for a person to look at.
std::string PicturePath(const std::string& name) {
    QDir().mkpath(QUORVEL_BINARY_DIR "/pictures");
    return QUORVEL_BINARY_DIR "/pictures/" + name;
}

std::string WriteFile(AppHarness& app, const std::string& name, const std::string& text) {
    const std::string path = app.TempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Reads the enabling of a command straight from the view's update handler.
class RecordingCmdUI : public CCmdUI {
  public:
    using CCmdUI::CCmdUI;
    void Enable(bool on) override { enabled = on; }
    void SetCheck(int) override {}
    bool enabled = false;
};

bool ViewEnables(CTxtView& view, unsigned id) {
    RecordingCmdUI ui(id);
    EXPECT_TRUE(view.OnCmdMsg(id, CmdAction::kUpdate, &ui));
    return ui.enabled;
}

class TxtWindow : public testing::Test {
  protected:
    TxtWindow() : app(AppHarness::Start::kTxt) {}

    CTxtView& View() {
        auto* view = dynamic_cast<CTxtView*>(app.ActiveView());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    CTxtDoc& Doc() { return *View().GetDocument(); }

    // Runs the Open command with `typed_name` typed into its dialog; with `expect_message`,
    // the message box that follows is closed with OK.
    void Open(const std::string& typed_name, bool expect_message = false) {
        app.AnswerFileDialog(typed_name);
        if (expect_message) app.AnswerMessageBox(IDOK);
        app.Command(ID_FOPEN);
    }
    // Repaints the active view now, as an expose would.
    void Paint() {
        View().repaint();
        app.Idle();
    }

    AppHarness app;
};

TEST_F(TxtWindow, TableAndGraphOnlyWhileAResultIsReady) {
    const std::string path = WriteFile(app, "words.txt", "one two two three three three\n");
    EXPECT_FALSE(app.Enabled(ID_DRAW_TABLE));
    EXPECT_FALSE(app.Enabled(ID_DRAW_GRAPH));

    // The document calls its allocation seam while it reads: look at the commands then.
    std::vector<bool> during_read;
    Doc().before_allocation = [&] {
        during_read.push_back(ViewEnables(View(), ID_DRAW_TABLE));
        during_read.push_back(ViewEnables(View(), ID_DRAW_GRAPH));
    };
    Open(path);
    ASSERT_FALSE(during_read.empty());
    EXPECT_EQ(std::count(during_read.begin(), during_read.end(), true), 0);
    EXPECT_TRUE(app.Enabled(ID_DRAW_TABLE));
    EXPECT_TRUE(app.Enabled(ID_DRAW_GRAPH));
    EXPECT_EQ(Doc().array_names[0].word, "three");
    EXPECT_EQ(app.PaneText(1), "words");
}

// The file dialog leaves nothing unpainted while a large text is read: what it covered is
// painted before the read starts.
TEST_F(TxtWindow, TheFileDialogsPlaceIsPaintedBeforeTheRead) {
    struct Witness : QObject {
        CTxtDoc* doc = nullptr;
        std::vector<int> ready_at_paint;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ready_at_paint.push_back(doc->m_ready);
            return false;
        }
    } witness;
    witness.doc = &Doc();
    View().installEventFilter(&witness);
    Open(WriteFile(app, "large.txt", SampleText(7, 400000)));
    View().removeEventFilter(&witness);
    ASSERT_EQ(Doc().m_ready, 1);
    ASSERT_FALSE(witness.ready_at_paint.empty());
    EXPECT_EQ(witness.ready_at_paint.front(), 0) << "the first paint comes before the read";
}

TEST_F(TxtWindow, TheDialogStartsAtStarTxtAndATypedNameGetsTheExtension) {
    WriteFile(app, "notes.txt", "alpha beta\n");
    const std::string typed = app.TempPath("notes");
    std::string initial_name;
    QStringList filters;
    app.Answer([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        auto* edit = widget->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        initial_name = edit->text().toStdString();
        filters = dialog->nameFilters();
        edit->setText(QString::fromStdString(typed));
        static_cast<QDialog*>(dialog)->accept();
    });
    app.Command(ID_FOPEN);
    EXPECT_EQ(initial_name, "*.txt");
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters[0].contains("*.txt"));
    EXPECT_EQ(Doc().m_ready, 1);
    EXPECT_EQ(Doc().m_FileName, app.TempPath("notes.txt"));
    EXPECT_EQ(app.PaneText(1), "notes");
    EXPECT_TRUE(app.Messages().empty());
}

// The first three characters of the extension decide, in any case.
TEST_F(TxtWindow, ExtensionTestFoldsCaseAndLooksAtThreeCharacters) {
    std::vector<std::string> trace;
    SetTraceSink([&](std::string_view line) { trace.emplace_back(line); });
    struct Case {
        std::string name;
        bool accepted;
    };
    const std::vector<Case> cases = {{"lower.txt", true},   {"upper.TXT", true},
                                     {"mixed.Txt", true},   {"longer.TXTX", true},
                                     {"other.TEXT", false}, {"short.tx", false}};
    for (const Case& c : cases) {
        const std::string path = WriteFile(app, c.name, "word\n");
        Doc().m_ready = 0;
        const std::size_t messages = app.Messages().size();
        Open(path, !c.accepted);
        EXPECT_EQ(Doc().m_ready, c.accepted ? 1 : 0) << c.name;
        EXPECT_EQ(app.Messages().size(), messages + (c.accepted ? 0 : 1)) << c.name;
    }
    SetTraceSink({});
    ASSERT_EQ(app.Messages().size(), 2u);
    const AppHarness::Message& message = app.Messages()[0];
    EXPECT_EQ(message.text, kOnlyTxt);
    EXPECT_EQ(message.caption, app.app().GetAppName());
    EXPECT_TRUE(message.has_icon);
    EXPECT_EQ(message.buttons, (Lines{"OK"}));
    EXPECT_EQ(trace, (Lines{"TEX DNA\n", "tx DNA\n"}));
    EXPECT_EQ(app.PaneText(1), "longer");
}

TEST_F(TxtWindow, RejectedOrCancelledFileKeepsThePreviousResult) {
    Open(WriteFile(app, "first.txt", "kept kept words\n"));
    ASSERT_EQ(Doc().m_ready, 1);

    Open(app.TempPath("missing.txt"), true);
    ASSERT_EQ(app.Messages().size(), 1u);
    EXPECT_EQ(app.Messages()[0].text, kInvalid);
    EXPECT_TRUE(app.Messages()[0].has_icon);

    Open(WriteFile(app, "picture.png", "not a text"), true);
    app.CancelFileDialog();
    app.Command(ID_FOPEN);

    EXPECT_EQ(app.Messages().size(), 2u);
    EXPECT_EQ(Doc().m_ready, 1);
    EXPECT_EQ(Doc().array_names[0].word, "kept");
    EXPECT_EQ(View().CharFileName, "first");
    EXPECT_TRUE(app.Enabled(ID_DRAW_GRAPH));
}

// A file that grows while it is read gives no result: the window keeps what it showed.
TEST_F(TxtWindow, AFileThatChangesWhileReadLeavesThePreviousResult) {
    Open(WriteFile(app, "first.txt", "kept kept words\n"));
    const std::string growing = WriteFile(app, "growing.txt", "other other other\n");
    Doc().open_input = input_test::GrowingOpener("other other other\n");
    Open(growing, true);
    ASSERT_EQ(app.Messages().size(), 1u);
    EXPECT_EQ(app.Messages()[0].text, growing + " changed while it was being read");
    EXPECT_TRUE(app.Messages()[0].has_icon);
    EXPECT_EQ(Doc().m_ready, 1);
    EXPECT_EQ(Doc().array_names[0].word, "kept");
    EXPECT_EQ(Doc().array_names[0].app, 2);
    EXPECT_EQ(View().CharFileName, "first");
    EXPECT_EQ(Doc().m_FileName, app.TempPath("first.txt"));
}

// A folder named like a text file is refused when it is chosen, as a file that does not
// open: the message, and the document and its name stay as they were.
TEST_F(TxtWindow, AFolderIsRefusedAndLeavesTheDocumentAsItWas) {
    Open(WriteFile(app, "first.txt", "some words\n"));
    const std::string folder = app.TempPath("folder.txt");
    QDir().mkpath(QString::fromStdString(folder));
    app.Answer([folder](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        auto* edit = widget->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(folder));
        dialog->QDialog::accept();  // Past the dialog's own step into the folder.
    });
    app.AnswerMessageBox(IDOK);
    app.Command(ID_FOPEN);
    ASSERT_EQ(app.Messages().size(), 1u);
    EXPECT_EQ(app.Messages()[0].text, kInvalid);
    EXPECT_EQ(Doc().m_ready, 1);
    EXPECT_EQ(View().CharFileName, "first");
    EXPECT_EQ(Doc().m_FileName, app.TempPath("first.txt"));
}

TEST_F(TxtWindow, GraphModeStaysForTheNextFileAndIsSharedByAllWindows) {
    Open(WriteFile(app, "first.txt", "a a b\n"));
    app.Command(ID_DRAW_GRAPH);
    Paint();
    EXPECT_EQ(Doc().m_sizeDoc, (CSize{800, 400}));
    Open(WriteFile(app, "second.txt", "c c d\n"));
    EXPECT_EQ(Doc().m_grtype, 1);
    Paint();
    EXPECT_EQ(View().GetTotalSize(), (CSize{800, 400}));
    EXPECT_EQ(app.PaneText(1), "second");
}

TEST_F(TxtWindow, PaneOneOnEveryPaintAndTheOthersUntouched) {
    CStatusBar& bar = app.frame().m_wndStatusBar;
    bar.SetPaneText(1, "stale");
    bar.SetPaneText(2, "two");
    bar.SetPaneText(3, "three");
    Paint();
    EXPECT_EQ(app.PaneText(1), "");  // Before the first file, emptied.

    Open(WriteFile(app, "a-name-much-longer-than-nine-characters.txt", "x\n"));
    bar.SetPaneText(1, "stale");
    app.Command(ID_DRAW_GRAPH);
    Paint();
    EXPECT_EQ(app.PaneText(1), "a-name-much-longer-than-nine-characters");
    EXPECT_EQ(app.PaneText(2), "two");
    EXPECT_EQ(app.PaneText(3), "three");
}

TEST_F(TxtWindow, MemoryFailureIsReportedOnceAndDrawsNothing) {
    Open(WriteFile(app, "fine.txt", "good words here\n"));
    int allocations = 2;
    Doc().before_allocation = [&] {
        if (--allocations == 0) throw std::bad_alloc();
    };
    Open(WriteFile(app, "big.txt", "many different words to count\n"), true);
    Paint();
    Paint();
    ASSERT_EQ(app.Messages().size(), 1u);
    const AppHarness::Message& message = app.Messages()[0];
    EXPECT_EQ(message.text, kNoMemory);
    EXPECT_EQ(message.caption, app.app().GetAppName());
    EXPECT_FALSE(message.has_icon);
    EXPECT_EQ(message.buttons, (Lines{"OK"}));
    EXPECT_EQ(Doc().Flag_Memory, 1);
    EXPECT_EQ(Doc().m_ready, 0);
    EXPECT_FALSE(app.Enabled(ID_DRAW_TABLE));
    EXPECT_EQ(app.PaneText(1), "big");
}

// A new window on the document starts with the extent of the document's last paint.
TEST_F(TxtWindow, ASecondWindowStartsWithTheLastExtent) {
    CTxtDoc& doc = Doc();
    const auto second_window_extent = [&] {
        app.Command(ID_WINDOW_NEW);
        const CSize extent = View().GetTotalSize();
        EXPECT_EQ(View().GetDocument(), &doc);
        return extent;
    };
    EXPECT_EQ(second_window_extent(), (CSize{800, 3000}));
    Open(WriteFile(app, "words.txt", "some words\n"));
    Paint();
    EXPECT_EQ(second_window_extent(), (CSize{500, 3000}));
    app.Command(ID_DRAW_GRAPH);
    Paint();
    EXPECT_EQ(second_window_extent(), (CSize{800, 400}));
}

// Pixels of one colour, as a rough reading of what a picture shows.
int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) ++count;
    return count;
}

const QRgb kOrange = qRgb(255, 120, 0);  // Title rule of the table, circles of the graph.
const QRgb kBlue = qRgb(0, 0, 130);      // Row rules and column lines, the graph's axes.

// A made-up text of about 300 kB, shown in both modes; the grabs are left in the build
// folder's pictures/ for a person to look at.
TEST_F(TxtWindow, BothPicturesOfALargeText) {
    Open(WriteFile(app, "sample.txt", SampleText(7, 300000)));
    ASSERT_EQ(Doc().m_ready, 1);
    app.ActiveChild()->showMaximized();
    app.Idle();

    const QImage table = View().grab().toImage();
    table.save(QString::fromStdString(PicturePath("txt_table.png")));
    EXPECT_GT(CountPixels(table, kBlue), 20 * View().width() / 2);  // Many row rules.
    EXPECT_GT(CountPixels(table, kOrange), 300);                    // The title rule.

    app.Command(ID_DRAW_GRAPH);
    const QImage graph = View().grab().toImage();
    graph.save(QString::fromStdString(PicturePath("txt_graph.png")));
    EXPECT_GT(CountPixels(graph, kOrange), 200 * 8);  // Some 299 circles.
    EXPECT_GT(CountPixels(graph, kBlue), 600);        // The two axes.
    app.Grab().save(QString::fromStdString(PicturePath("txt_window.png")));
}

// The preview shows the graph on one page and the table on as many as printing gives it.
TEST_F(TxtWindow, PrintPreviewShowsTheGraphOnOnePageAndTheWholeTable) {
    Open(WriteFile(app, "sample.txt", SampleText(3, 20000)));
    for (const auto& [mode, expected_pages] : {std::pair{ID_DRAW_GRAPH, 1}, {ID_DRAW_TABLE, 3}}) {
        app.Command(mode);
        int pages = -1;
        app.Answer([&, mode = mode](QWidget* widget) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(widget);
            ASSERT_NE(preview, nullptr);
            auto* pane = preview->findChild<QPrintPreviewWidget*>();
            ASSERT_NE(pane, nullptr);
            pane->updatePreview();
            pages = pane->pageCount();
            if (mode == ID_DRAW_GRAPH)
                preview->grab().save(QString::fromStdString(PicturePath("txt_preview.png")));
            preview->reject();
        });
        app.Command(ID_FILE_PRINT_PREVIEW);
        EXPECT_EQ(pages, expected_pages) << (mode == ID_DRAW_GRAPH ? "graph" : "table");
        EXPECT_EQ(app.PaneText(1), "sample");
    }
}

// A text of `distinct` words whose counts all differ, so that word k has rank k + 1.
std::string RankedWords(int distinct, std::vector<std::string>& words) {
    std::string text;
    for (int k = 0; k < distinct; ++k) {
        std::string word = "w";
        for (int n = k, digits = 0; digits < 3; ++digits, n /= 26) word += char('a' + n % 26);
        words.push_back(word);
        for (int count = distinct - k + 2; count > 0; --count)
            text += word + (count % 12 ? " " : "\n");
    }
    return text;
}

// The text of each page of a PDF file.
std::vector<std::string> PdfPages(const std::string& pdf) {
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf)});
    EXPECT_TRUE(info.waitForFinished(20000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const int at = out.indexOf("Pages:");
    const int pages = at < 0 ? 0 : out.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
    std::vector<std::string> texts;
    for (int page = 1; page <= pages; ++page) {
        QProcess text;
        text.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page),
                                 QString::fromStdString(pdf), "-"});
        EXPECT_TRUE(text.waitForFinished(20000));
        texts.push_back(text.readAllStandardOutput().toStdString());
    }
    return texts;
}

// Printing the table to a PDF file through the print dialog: the table goes on as many pages
// as it needs, each cut between rows, so every one of its 140 rows is on exactly one page, in
// order, the last on the last page; the first page starts with the title as the screen does.
// The first page is kept in pictures/ as PNG.
TEST_F(TxtWindow, PrintsTheWholeTableCutBetweenRows) {
    for (const int distinct : {140, 500}) {
        std::vector<std::string> words;
        Open(WriteFile(app, "ranked.txt", RankedWords(distinct, words)));
        const std::string pdf = app.TempPath("printed.pdf");
        QFile::remove(QString::fromStdString(pdf));
        QPrinter& printer = app.app().GetPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        app.Answer([](QWidget* widget) {
            auto* dialog = qobject_cast<QPrintDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            dialog->accept();
        });
        app.Command(ID_FILE_PRINT);
        const std::vector<std::string> pages = PdfPages(pdf);
        ASSERT_GE(pages.size(), 3u) << distinct << " words: 140 rows of 16 units need three pages";
        EXPECT_NE(pages[0].find("APPEARENCE"), std::string::npos);
        std::size_t page_of_previous = 0;
        for (int rank = 1; rank <= 140; ++rank) {
            const std::string& word = words[rank - 1];
            std::vector<std::size_t> holding;
            for (std::size_t page = 0; page < pages.size(); ++page) {
                if (pages[page].find(word) != std::string::npos) holding.push_back(page);
            }
            ASSERT_EQ(holding.size(), 1u) << distinct << " words: rank " << rank << " " << word;
            EXPECT_GE(holding[0], page_of_previous) << "rank " << rank;
            page_of_previous = holding[0];
        }
        EXPECT_EQ(page_of_previous, pages.size() - 1) << "the last row is on the last page";
        if (distinct == 500) {
            EXPECT_EQ(pages.back().find(words[140]), std::string::npos);
        }

        // The first and the last page as a person sees them.
        const QString last = QString::number(pages.size());
        for (const auto& [name, page_number] :
             {std::pair<std::string, QString>{"txt_printed", "1"}, {"txt_printed_last", last}}) {
            const std::string png = PicturePath(name);
            QProcess render;
            render.start("pdftoppm",
                         {"-png", "-r", "96", "-singlefile", "-f", page_number, "-l", page_number,
                          QString::fromStdString(pdf), QString::fromStdString(png)});
            ASSERT_TRUE(render.waitForFinished(20000));
            const QImage page(QString::fromStdString(png + ".png"));
            ASSERT_FALSE(page.isNull());
            if (page_number == "1") {
                EXPECT_GT(CountPixels(page, kOrange), 200);  // The title rule.
            } else {
                EXPECT_EQ(CountPixels(page, kOrange), 0);  // No title on a further page.
                EXPECT_GT(CountPixels(page, kBlue), 200);  // Row rules and column lines.
            }
        }
    }
}

// The graph prints on one page.
TEST_F(TxtWindow, PrintsTheGraphOnOnePage) {
    Open(WriteFile(app, "sample.txt", SampleText(5, 20000)));
    app.Command(ID_DRAW_GRAPH);
    const std::string pdf = app.TempPath("graph.pdf");
    QPrinter& printer = app.app().GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    app.Answer([](QWidget* widget) { qobject_cast<QPrintDialog*>(widget)->accept(); });
    app.Command(ID_FILE_PRINT);
    EXPECT_EQ(PdfPages(pdf).size(), 1u);
}

}  // namespace
