// The sequence window in the running application: its commands and their enabling, the
// Open command's checks, the three parameter dialogs, the status panes and the pictures.
#include "sequence_view/dnaview.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/mainfrm.h"
#include "genbank_fixture.h"
#include "platform/mdi_child_wnd.h"
#include "platform/resource_ids.h"
#include "sequence_view/agctdlg.h"
#include "sequence_view/lendlg.h"
#include "sequence_view/zoomdlg.h"
#include "tests/input/growing_source.h"
#include "tests/support/app_harness.h"
#include "tests/support/pixels.h"

namespace {

QLineEdit* Field(CDialog* dialog, int id) {
    return qobject_cast<QLineEdit*>(dialog->GetDlgItem(id));
}
bool Checked(CDialog* dialog, int id) {
    return qobject_cast<QCheckBox*>(dialog->GetDlgItem(id))->isChecked();
}

// A sequence window, new at start-up, and the files it is given.
class DnaWindow : public ::testing::Test {
  protected:
    CDnaView* view() { return dynamic_cast<CDnaView*>(app.ActiveView()); }
    CDnaDoc* doc() { return view()->GetDocument(); }

    std::string File(const std::string& name, int bases = 200) {
        return WriteGenBank(app.TempPath(name), MixedBases(bases)).string();
    }
    // Open with `path` typed into the file dialog; `refused` answers the message it brings.
    void Open(const std::string& path, bool refused = false) {
        app.AnswerFileDialog(path);
        if (refused) app.AnswerMessageBox(IDOK);
        app.Command(ID_FOPEN);
    }
    void Type(CDialog* dialog, int id, const std::string& text) {
        Field(dialog, id)->setText(QString::fromStdString(text));
    }
    void Press(CDialog* dialog, int id) {
        qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id))->click();
        app.Idle();
    }
    // Table, then OK in the length dialog with `length`.
    void ComputeTable(int length = 3) {
        app.Command(ID_DRAW_TABLE);
        Type(view()->m_pLenDlg.get(), 101, std::to_string(length));
        Press(view()->m_pLenDlg.get(), IDOK);
    }
    // Graph, then OK in the direction dialog.
    void ComputeGraph() {
        app.Command(ID_DRAW_GRAPH);
        Press(view()->m_pAgctDlg.get(), IDOK);
    }
    // Gives the view the keyboard focus, as clicking into its window does.
    void FocusView() {
        QApplication::setActiveWindow(&app.frame());
        view()->setFocus();
        app.Idle();
    }
    std::size_t MessageCount() const { return app.Messages().size(); }
    const AppHarness::Message& LastMessage() const { return app.Messages().back(); }

    AppHarness app{AppHarness::Start::kDna};
};

TEST_F(DnaWindow, NewWindowOffersOnlyOpenAndDrawsNothing) {
    EXPECT_TRUE(app.Enabled(ID_FOPEN));
    for (unsigned id :
         {ID_DRAW_TABLE, ID_DRAW_GRAPH, ID_COMMAND_LENGTH, ID_COMMAND_AGCT, ID_ZOOM_ZOOMIN}) {
        EXPECT_FALSE(app.Enabled(id)) << id;
    }
    for (int pane = 1; pane <= 3; ++pane) EXPECT_EQ(app.PaneText(pane), "") << pane;

    app.CancelFileDialog();
    app.Command(ID_FOPEN);
    EXPECT_FALSE(app.Enabled(ID_DRAW_TABLE));

    Open(File("first.dna"));
    EXPECT_TRUE(app.Enabled(ID_DRAW_TABLE));
    EXPECT_TRUE(app.Enabled(ID_DRAW_GRAPH));
    EXPECT_FALSE(app.Enabled(ID_COMMAND_LENGTH));
    EXPECT_TRUE(app.Messages().empty());
}

TEST_F(DnaWindow, OpenRefusesOtherFilesAndKeepsTheChosenOne) {
    const std::string chosen = File("chosen.dna");
    Open(chosen);
    const std::string text_file = File("notes.txt");
    struct Case {
        std::string path;
        std::string message;
    };
    for (const Case& c : {Case{text_file, "ONLY DNA FILES ! (*.dna)"},
                          Case{app.TempPath("missing.dna"), kInvalidFile}}) {
        const std::size_t before = MessageCount();
        Open(c.path, true);
        ASSERT_EQ(MessageCount(), before + 1) << c.path;
        EXPECT_EQ(LastMessage().text, c.message);
        EXPECT_EQ(LastMessage().caption, "Quorvel for Windows");
        EXPECT_TRUE(LastMessage().has_icon);
        EXPECT_EQ(LastMessage().buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(doc()->OldFileName, chosen);
        EXPECT_TRUE(app.Enabled(ID_DRAW_TABLE));
    }
}

TEST_F(DnaWindow, ExtensionIsTestedInAnyCaseAndPathsMayBeLong) {
    const std::string long_dir = app.TempPath("a folder with a rather long name for sequences");
    std::filesystem::create_directories(long_dir);
    for (const std::string name : {"upper.DNA", "mixed.Dna", "longer.dnax",
                                   "a folder with a rather long name for sequences/"
                                   "chromosome_segment_0042.dna"}) {
        const std::string path = app.TempPath(name);
        WriteGenBank(path, MixedBases(120));
        Open(path);
        EXPECT_TRUE(app.Messages().empty()) << name << ": " << LastMessage().text;
        EXPECT_EQ(doc()->OldFileName, path);
    }
    // The stem of the last one, whole, once the view has the focus again.
    FocusView();
    ComputeTable();
    FocusView();
    EXPECT_EQ(app.PaneText(1), "chromosome_segment_0042");
}

TEST_F(DnaWindow, TableAsksTheLengthOnceThenOnlyRedraws) {
    const std::string path = File("table.dna", 300);
    Open(path);
    app.Command(ID_DRAW_TABLE);
    CLenDlg* dialog = view()->m_pLenDlg.get();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Field(dialog, 101)->text(), "3");
    Type(dialog, 101, "4");
    Press(dialog, IDOK);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(doc()->m_Length, 4);
    EXPECT_EQ(doc()->m_Ready_Table, 1);
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_EQ(app.PaneText(2), "Length:4");
    EXPECT_TRUE(app.Enabled(ID_COMMAND_LENGTH));
    EXPECT_FALSE(app.Enabled(ID_COMMAND_AGCT));

    // The file changes; Table again only redraws what was computed.
    const std::string first_word = doc()->sort_arr[0].dna;
    WriteGenBank(path, std::string(300, 'g'));
    app.Command(ID_DRAW_TABLE);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(doc()->sort_arr[0].dna, first_word);

    // Choosing the same file again makes the next Table ask and recompute.
    Open(path);
    app.Command(ID_DRAW_TABLE);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Field(dialog, 101)->text(), "4");  // The document's current length.
    Press(dialog, IDOK);
    EXPECT_EQ(doc()->sort_arr[0].dna, "gggg");
}

TEST_F(DnaWindow, CancelInTheLengthDialogComputesNothing) {
    const std::string first = File("first.dna");
    Open(first);
    ComputeTable();
    Open(File("second.dna", 500));
    app.Command(ID_DRAW_TABLE);
    Press(view()->m_pLenDlg.get(), IDCANCEL);
    EXPECT_FALSE(view()->m_pLenDlg->isVisible());
    EXPECT_EQ(view()->m_Draw, 1);
    EXPECT_EQ(doc()->NewFileName, first);  // The first file's table is still the one shown.
    EXPECT_EQ(doc()->m_Ready_Table, 1);
    EXPECT_EQ(doc()->ThisFileTableDone, 0);
}

TEST_F(DnaWindow, TableAndGraphSwitchWithoutDialogsOnceBothAreComputed) {
    Open(File("both.dna", 700));
    ComputeTable();
    ComputeGraph();
    EXPECT_EQ(view()->m_Draw, 0);
    EXPECT_EQ(doc()->m_Ready_Graph, 1);
    EXPECT_FALSE(view()->m_pAgctDlg->isVisible());
    EXPECT_EQ(app.PaneText(2), "A:-   G:-   C:+   T:+");
    EXPECT_EQ(app.PaneText(3), "Scale:2");
    EXPECT_TRUE(app.Enabled(ID_COMMAND_AGCT));
    EXPECT_TRUE(app.Enabled(ID_ZOOM_ZOOMIN));
    EXPECT_FALSE(app.Enabled(ID_COMMAND_LENGTH));

    for (int round = 0; round < 2; ++round) {
        app.Command(ID_DRAW_TABLE);
        EXPECT_EQ(view()->m_Draw, 1);
        EXPECT_EQ(app.PaneText(2), "Length:3");
        app.Command(ID_DRAW_GRAPH);
        EXPECT_EQ(app.PaneText(3), "Scale:2");
        EXPECT_FALSE(view()->m_pLenDlg->isVisible());
        EXPECT_FALSE(view()->m_pAgctDlg->isVisible());
    }
}

TEST_F(DnaWindow, LengthOutOfRangeIsRefusedAndResetTo3) {
    Open(File("range.dna"));
    app.Command(ID_DRAW_TABLE);
    CLenDlg* dialog = view()->m_pLenDlg.get();
    for (const std::string length : {"2", "7"}) {
        app.AnswerMessageBox(IDOK);
        Type(dialog, 101, length);
        Press(dialog, IDOK);
        EXPECT_EQ(LastMessage().text, "Please enter an integer between 3 and 6.");
        EXPECT_EQ(Field(dialog, 101)->text(), "3");
        EXPECT_TRUE(dialog->isVisible());
    }
    // A field without a number is refused once; the dialog stays as it is.
    for (const std::string text : {"four", ""}) {
        const std::size_t before = MessageCount();
        app.AnswerMessageBox(IDOK);
        Type(dialog, 101, text);
        Press(dialog, IDOK);
        EXPECT_EQ(MessageCount(), before + 1) << '"' << text << '"';
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(doc()->m_Ready_Table, 0);
    EXPECT_EQ(doc()->NewFileName, "");
    EXPECT_EQ(app.PendingAnswers(), 0u);
}

// Every field with the same inputs: a text that is no number gets the parse message of the
// field's type, any number outside the dialog's bounds (negative, beyond 32 bits) gets those
// bounds, and the length field shows 3 after a number it refused.
TEST_F(DnaWindow, ParameterFieldsGiveTheirOwnBoundsForEveryInput) {
    Open(File("fields.dna", 1064));
    ComputeTable();
    ComputeGraph();
    const char* const inputs[] = {"", "abc", "-3", "2", "7", "4294967296", "99999999999"};
    const std::string length_range = "Please enter an integer between 3 and 6.";
    const std::string zoom_range = "Please enter an integer between 1 and 1064.";
    struct FieldCase {
        int id;
        std::vector<std::string> messages;  // Per input; empty: accepted.
    };
    const FieldCase fields[] = {
        {101,
         {length_range, length_range, length_range, length_range, length_range, length_range,
          length_range}},
        {105, {zoom_range, zoom_range, zoom_range, "", "", zoom_range, zoom_range}},
        {106, {zoom_range, zoom_range, zoom_range, "", "", zoom_range, zoom_range}},
    };
    for (const FieldCase& field : fields) {
        for (std::size_t i = 0; i < std::size(inputs); ++i) {
            const std::string& expected = field.messages[i];
            CDialog* dialog = nullptr;
            if (field.id == 101) {
                app.Command(ID_DRAW_TABLE);
                app.Command(ID_COMMAND_LENGTH);
                dialog = view()->m_pLenDlg.get();
            } else {
                app.Command(ID_DRAW_GRAPH);
                app.Command(ID_ZOOM_ZOOMIN);
                dialog = view()->m_pZoDlg.get();
            }
            ASSERT_NE(dialog, nullptr) << field.id;
            if (field.id != 101) {
                Type(dialog, 105, "1064");
                Type(dialog, 106, "1");
            }
            Type(dialog, field.id, inputs[i]);
            const std::size_t before = MessageCount();
            if (!expected.empty()) app.AnswerMessageBox(IDOK);
            Press(dialog, IDOK);
            const std::string where = std::to_string(field.id) + " \"" + inputs[i] + "\"";
            if (expected.empty()) {
                EXPECT_EQ(MessageCount(), before) << where;
                EXPECT_FALSE(dialog->isVisible()) << where;
                continue;
            }
            ASSERT_EQ(MessageCount(), before + 1) << where;
            EXPECT_EQ(LastMessage().text, expected) << where;
            EXPECT_TRUE(dialog->isVisible()) << where;
            if (field.id == 101 && i >= 2) {
                EXPECT_EQ(Field(dialog, 101)->text(), "3") << where;
            }
            Press(dialog, IDCANCEL);
        }
    }
    EXPECT_EQ(app.PendingAnswers(), 0u);
}

// Records, for each paint of a widget, whether a result was ready at that moment.
class PaintWitness : public QObject {
  public:
    PaintWitness(QWidget* widget, std::function<bool()> ready) : ready_(std::move(ready)) {
        widget->installEventFilter(this);
    }
    std::vector<bool> ready_at_paint;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ready_at_paint.push_back(ready_());
        return false;
    }

  private:
    std::function<bool()> ready_;
};

// A dialog closed by OK leaves nothing unpainted while the computation runs: what it covered
// is painted before the computation starts.
TEST_F(DnaWindow, OkRepaintsWhatTheDialogCoveredBeforeComputing) {
    Open(File("repaint.dna", 3000));
    struct Case {
        unsigned command;
        std::function<CDialog*()> dialog;
        std::function<bool()> ready;
    };
    const Case cases[] = {
        {ID_DRAW_TABLE, [this] { return view()->m_pLenDlg.get(); },
         [this] { return doc()->m_Ready_Table == 1; }},
        {ID_DRAW_GRAPH, [this] { return view()->m_pAgctDlg.get(); },
         [this] { return doc()->m_Ready_Graph == 1; }},
    };
    for (const Case& c : cases) {
        app.Command(c.command);
        CDialog* dialog = c.dialog();
        ASSERT_NE(dialog, nullptr);
        dialog->move(view()->mapToGlobal(QPoint(20, 20)));
        app.Idle();
        PaintWitness witness(view(), c.ready);
        Press(dialog, IDOK);
        ASSERT_TRUE(c.ready());
        ASSERT_FALSE(witness.ready_at_paint.empty()) << c.command;
        EXPECT_FALSE(witness.ready_at_paint.front())
            << c.command << ": the first paint after OK comes before the computation";
    }
}

TEST_F(DnaWindow, EachDialogComputesWhatItsParameterBelongsTo) {
    Open(File("mixed.dna", 900));
    ComputeTable();
    ComputeGraph();
    app.Command(ID_DRAW_TABLE);  // Only switches the picture.
    app.Command(ID_COMMAND_LENGTH);
    Type(view()->m_pLenDlg.get(), 101, "5");
    Press(view()->m_pLenDlg.get(), IDOK);
    EXPECT_EQ(doc()->m_Length, 5);
    EXPECT_EQ(doc()->limit_array, 200);
    EXPECT_EQ(doc()->sort_arr[0].dna.size(), 5u);
    EXPECT_EQ(app.PaneText(2), "Length:5");
    EXPECT_EQ(view()->Read_Type, 0);  // Still what the last Graph set.
}

TEST_F(DnaWindow, DirectionBoxesStayPairedAndOkAlwaysCloses) {
    Open(File("agct.dna"));
    app.Command(ID_DRAW_GRAPH);
    CAgctDlg* dialog = view()->m_pAgctDlg.get();
    EXPECT_TRUE(Checked(dialog, 105) && !Checked(dialog, 102));  // a down
    EXPECT_TRUE(Checked(dialog, 104) && !Checked(dialog, 108));  // c up
    Press(dialog, 102);                                          // a UP
    EXPECT_TRUE(Checked(dialog, 102) && !Checked(dialog, 105));
    Press(dialog, 102);  // Clicking the marked box keeps it marked.
    EXPECT_TRUE(Checked(dialog, 102) && !Checked(dialog, 105));
    Press(dialog, 109);  // t DOWN
    EXPECT_TRUE(Checked(dialog, 109) && !Checked(dialog, 106));
    Press(dialog, IDOK);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(doc()->m_A_up, 1);
    EXPECT_EQ(doc()->m_T_up, 0);
    EXPECT_EQ(doc()->m_T_dn, 1);
    EXPECT_EQ(app.PaneText(2), "A:+   G:-   C:+   T:-");
}

TEST_F(DnaWindow, ZoomBoundsResetAndReversedRange) {
    Open(File("zoom.dna", 1064));
    ComputeGraph();
    app.Command(ID_ZOOM_ZOOMIN);
    CZoomDlg* dialog = view()->m_pZoDlg.get();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Field(dialog, 106)->text(), "1");
    EXPECT_EQ(Field(dialog, 105)->text(), "1064");

    app.AnswerMessageBox(IDOK);
    Type(dialog, 105, "1065");
    Press(dialog, IDOK);
    EXPECT_EQ(LastMessage().text, "Please enter an integer between 1 and 1064.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), Field(dialog, 105));

    // A reversed range is accepted and walked.
    Type(dialog, 105, "100");
    Type(dialog, 106, "500");
    Press(dialog, IDOK);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(doc()->min_num, 500);
    EXPECT_EQ(doc()->m_Ready_Graph, 1);

    // Reopened, the fields show what they showed; what Cancel left stays too.
    app.Command(ID_ZOOM_ZOOMIN);
    EXPECT_EQ(Field(dialog, 106)->text(), "500");
    Type(dialog, 106, "7");
    Press(dialog, IDCANCEL);
    EXPECT_EQ(doc()->min_num, 500);
    app.Command(ID_ZOOM_ZOOMIN);
    EXPECT_EQ(Field(dialog, 106)->text(), "7");

    // A longer file: the bound stays until Reset takes the new whole range.
    Open(File("longer.dna", 2000));
    ComputeGraph();
    app.Command(ID_ZOOM_ZOOMIN);
    app.AnswerMessageBox(IDOK);
    Type(dialog, 105, "1500");
    Press(dialog, IDOK);
    EXPECT_TRUE(dialog->isVisible());
    Press(dialog, 107);
    EXPECT_EQ(Field(dialog, 106)->text(), "1");
    EXPECT_EQ(Field(dialog, 105)->text(), "2000");
    Type(dialog, 105, "1500");
    Press(dialog, IDOK);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(doc()->max_num, 1500);
}

// The zoom dialog takes positions past 2^31 - 1 as the document does: a file whose second
// sequence line is numbered 3,000,000,001 stands for a record of three billion bases.
TEST_F(DnaWindow, ZoomFieldsHoldPositionsPastTwoToTheThirtyFirst) {
    const std::string path = app.TempPath("far.dna");
    {
        std::ofstream out(path, std::ios::binary);
        out << "LOCUS       FAR   3000000060 bp    DNA     linear\nORIGIN\n        1";
        for (int g = 0; g < 6; ++g) out << " tttttttttt";
        out << "\n3000000001";
        for (int g = 0; g < 6; ++g) out << " cccccccccc";
        out << "\n//\n";
    }
    Open(path);
    ComputeGraph();
    app.Command(ID_ZOOM_ZOOMIN);
    CZoomDlg* dialog = view()->m_pZoDlg.get();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Field(dialog, 105)->text(), "3000000001");

    app.AnswerMessageBox(IDOK);
    Type(dialog, 105, "3000000002");
    Press(dialog, IDOK);
    EXPECT_EQ(LastMessage().text, "Please enter an integer between 1 and 3000000001.");

    Type(dialog, 106, "3000000001");
    Type(dialog, 105, "3000000001");
    Press(dialog, IDOK);
    EXPECT_FALSE(dialog->isVisible());
    // A range to the whole range's last position reads to the end: sixty bases, all up,
    // after the level of the first line.
    EXPECT_EQ(doc()->min_num, 3000000001);
    EXPECT_EQ(doc()->max_num, 3000000060);
    EXPECT_EQ(doc()->base, 60);
    EXPECT_EQ(doc()->step[60], 60);
    // Reset offers the whole range as far as the walks have read it.
    app.Command(ID_ZOOM_ZOOMIN);
    Press(dialog, 107);
    EXPECT_EQ(Field(dialog, 105)->text(), "3000000060");
}

TEST_F(DnaWindow, FileThatVanishedShowsTheMessageAndNoResult) {
    const std::string path = File("vanish.dna");
    Open(path);
    std::filesystem::remove(path);
    app.AnswerMessageBox(IDOK);
    ComputeTable();
    ASSERT_EQ(MessageCount(), 1u);
    EXPECT_EQ(LastMessage().text, kInvalidFile);
    EXPECT_EQ(doc()->m_Ready_Table, 0);
    EXPECT_NE(app.PaneText(2), "Length:3");

    WriteGenBank(path, MixedBases(100));  // Back again: Table asks and computes.
    ComputeTable();
    EXPECT_EQ(doc()->m_Ready_Table, 1);
    EXPECT_EQ(app.PaneText(2), "Length:3");
}

// A computation over a file that grows while it is read is undone: the window keeps the
// result and the parameters it showed, and says why.
TEST_F(DnaWindow, AFileThatChangesWhileReadLeavesThePreviousResult) {
    const std::string path = File("growing.dna", 300);
    Open(path);
    ComputeTable(3);
    ComputeGraph();
    const std::string first_word = doc()->sort_arr[0].dna;
    const std::array<int64_t, CDnaDoc::kEntries> profile = doc()->step;
    const int32_t last = doc()->max_num;

    const std::string other = File("other.dna", 600);
    doc()->open_input = input_test::GrowingOpener(Contents(other));

    app.AnswerMessageBox(IDOK);
    app.Command(ID_COMMAND_LENGTH);
    Type(view()->m_pLenDlg.get(), 101, "5");
    Press(view()->m_pLenDlg.get(), IDOK);
    ASSERT_EQ(MessageCount(), 1u);
    EXPECT_EQ(LastMessage().text, path + " changed while it was being read");
    EXPECT_EQ(doc()->m_Length, 3);
    EXPECT_EQ(doc()->sort_arr[0].dna, first_word);
    EXPECT_EQ(doc()->m_Ready_Table, 1);

    app.AnswerMessageBox(IDOK);
    app.Command(ID_COMMAND_AGCT);
    Press(view()->m_pAgctDlg.get(), IDOK);
    ASSERT_EQ(MessageCount(), 2u);
    EXPECT_EQ(LastMessage().text, path + " changed while it was being read");
    EXPECT_EQ(doc()->step, profile);
    EXPECT_EQ(doc()->max_num, last);
    EXPECT_EQ(doc()->m_Ready_Graph, 1);
}

TEST_F(DnaWindow, FocusEmptiesAndRestoresThePanes) {
    Open(File("focus.dna"));
    ComputeTable();
    FocusView();
    EXPECT_EQ(app.PaneText(1), "focus");
    EXPECT_EQ(app.PaneText(2), "Length:3");
    app.Command(ID_COMMAND_LENGTH);  // The dialog takes the focus.
    view()->m_pLenDlg->activateWindow();
    view()->m_pLenDlg->setFocus();
    QApplication::setActiveWindow(view()->m_pLenDlg.get());
    app.Idle();
    for (int pane = 1; pane <= 3; ++pane) EXPECT_EQ(app.PaneText(pane), "") << pane;
    Press(view()->m_pLenDlg.get(), IDCANCEL);
    FocusView();
    EXPECT_EQ(app.PaneText(1), "focus");
    EXPECT_EQ(app.PaneText(2), "Length:3");
}

// A parameter dialog opens with the focus in its first field and the field's text selected,
// so typing replaces the value shown, each time the dialog opens.
TEST_F(DnaWindow, TypingIntoAnOpenedDialogReplacesTheValueShown) {
    Open(File("typing.dna", 1064));
    ComputeTable();
    ComputeGraph();
    const auto type = [this](CDialog* dialog, const QString& text) {
        QWidget* focus = dialog->focusWidget();
        ASSERT_NE(focus, nullptr);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus, &press);
        }
        app.Idle();
    };
    for (int round = 0; round < 2; ++round) {
        app.Command(ID_DRAW_TABLE);
        app.Command(ID_COMMAND_LENGTH);
        type(view()->m_pLenDlg.get(), "5");
        EXPECT_EQ(Field(view()->m_pLenDlg.get(), 101)->text(), "5") << round;
        Press(view()->m_pLenDlg.get(), IDCANCEL);
        app.Command(ID_DRAW_GRAPH);
        app.Command(ID_ZOOM_ZOOMIN);
        type(view()->m_pZoDlg.get(), "7");
        EXPECT_EQ(Field(view()->m_pZoDlg.get(), 106)->text(), "7") << round;  // First in tab order.
        Press(view()->m_pZoDlg.get(), IDCANCEL);
    }
}

// The scroll range holds every row of a 200-row table, and the keys scroll as in any scroll
// view: End to the last rows, Home back to the top, Page Down a page further.
TEST_F(DnaWindow, KeysScrollToTheLastRowsOfA200RowTable) {
    Open(File("rows.dna", 6000));
    ComputeTable(4);
    FocusView();
    const auto press = [this](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view(), &event);
        app.Idle();
    };
    // Rank 200 stands at y = 201 h, below 3000 units in the window's 16-unit rows.
    const CSize range = view()->GetTotalSize();
    EXPECT_GT(range.cy, 201 * 16);
    press(Qt::Key_PageDown);
    const int page = view()->GetScrollPosition().y;
    EXPECT_GT(page, 0);
    press(Qt::Key_End);
    EXPECT_GE(view()->GetScrollPosition().y + view()->height(), range.cy);
    press(Qt::Key_Home);
    EXPECT_EQ(view()->GetScrollPosition().y, 0);
    press(Qt::Key_Down);
    EXPECT_GT(view()->GetScrollPosition().y, 0);
    EXPECT_LT(view()->GetScrollPosition().y, page);
}

// Pane 1 names the file of the window switched to, however the switch is made: the window
// list, a click or Ctrl+Tab, each of which activates the child window.
TEST_F(DnaWindow, PaneOneNamesTheFileOfTheWindowSwitchedTo) {
    Open(File("first.dna"));
    ComputeTable();
    FocusView();
    app.AnswerNew(1);
    app.Command(ID_FILE_NEW);
    app.AnswerFileDialog(QUORVEL_SOURCE_DIR "/tests/app/data/words.txt");
    app.Command(ID_FOPEN);
    app.Idle();
    EXPECT_EQ(app.PaneText(1), "words");
    app.frame().MdiArea()->activatePreviousSubWindow();
    app.Idle();
    EXPECT_EQ(app.PaneText(1), "first");
    EXPECT_EQ(app.PaneText(2), "Length:3");
}

// A menu never takes the focus from the view: opening one, the menu bar's keyboard mode, the
// window giving way to the popup, and a command run from the menu all leave panes 1 to 3.
TEST_F(DnaWindow, MenusLeaveThePanesAsTheyAre) {
    Open(File("menus.dna"));
    ComputeTable();
    FocusView();
    const auto panes_kept = [this](const char* when) {
        EXPECT_EQ(app.PaneText(1), "menus") << when;
        EXPECT_EQ(app.PaneText(2), "Length:3") << when;
    };
    QMenu* file_menu = app.frame().menuBar()->actions().front()->menu();
    ASSERT_NE(file_menu, nullptr);
    file_menu->popup(app.frame().mapToGlobal(QPoint(0, 0)));
    app.Idle();
    panes_kept("menu open");
    QFocusEvent lost_to_popup(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view(), &lost_to_popup);
    app.Idle();
    panes_kept("window gave way to the popup");
    app.MenuAction(ID_VIEW_TOOLBAR)->trigger();  // A command from the open menu.
    file_menu->hide();
    app.Idle();
    panes_kept("after a menu command");
    for (const Qt::FocusReason reason : {Qt::MenuBarFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(view(), &out);
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(view(), &in);
        app.Idle();
        panes_kept("menu bar keyboard mode");
    }
    app.Command(ID_VIEW_TOOLBAR);
}

TEST_F(DnaWindow, TwoWindowsOnOneDocumentRepaintTogether) {
    Open(File("shared.dna", 400));
    CDnaView* first = view();
    app.Command(ID_WINDOW_NEW);
    CDnaView* second = view();
    ASSERT_NE(first, second);
    ASSERT_EQ(first->GetDocument(), second->GetDocument());
    const QImage empty = second->grab().toImage();
    // A length confirmed in the first window; the second, also in table mode, shows the table.
    first->OnCmdMsg(ID_DRAW_TABLE, CmdAction::kRun, nullptr);
    Type(first->m_pLenDlg.get(), 101, "3");
    Press(first->m_pLenDlg.get(), IDOK);
    EXPECT_NE(second->grab().toImage(), empty);
}

TEST_F(DnaWindow, DialogsGoWithTheirView) {
    Open(File("close.dna"));
    ComputeTable();
    ComputeGraph();
    app.Command(ID_ZOOM_ZOOMIN);
    QPointer<QWidget> length = view()->m_pLenDlg.get();
    QPointer<QWidget> directions = view()->m_pAgctDlg.get();
    QPointer<QWidget> zoom = view()->m_pZoDlg.get();
    app.AnswerMessageBox(IDNO);  // "Save Changes to Dna1?"
    app.ActiveChild()->close();
    app.Idle();
    EXPECT_TRUE(length.isNull());
    EXPECT_TRUE(directions.isNull());
    EXPECT_TRUE(zoom.isNull());
}

// Pictures of the window in both modes and of the three dialogs, kept in the build folder for
// a person to look at.
TEST_F(DnaWindow, WindowShowsTableAndGraphAndTheDialogs) {
    Open(File("sample.dna", 6000));
    app.ActiveChild()->showMaximized();
    ComputeTable(4);
    const QImage table = app.Grab();
    ComputeGraph();
    const QImage graph = app.Grab();
    // The table's row rules and column lines and its orange title rule; the graph's axes and
    // its orange curve.
    const int table_blue = CountPixels(table, kRuleBlue),
              table_orange = CountPixels(table, kRuleOrange);
    const int graph_blue = CountPixels(graph, kRuleBlue),
              graph_orange = CountPixels(graph, kRuleOrange);
    EXPECT_GT(table_blue, 5000);
    EXPECT_GT(table_orange, 300);
    EXPECT_GT(graph_blue, 1000);
    EXPECT_GT(graph_orange, 600);
    EXPECT_NE(table_blue, graph_blue);
    app.Command(ID_ZOOM_ZOOMIN);
    app.Command(ID_DRAW_TABLE);
    app.Command(ID_COMMAND_LENGTH);
    app.Command(ID_DRAW_GRAPH);
    app.Command(ID_COMMAND_AGCT);
    EXPECT_EQ(view()->m_pLenDlg->windowTitle(), "LENGTH  OF  WORD");
    EXPECT_EQ(view()->m_pAgctDlg->windowTitle(), "A,G,C,T");
    EXPECT_EQ(view()->m_pZoDlg->windowTitle(), "Zoom in");

    const std::filesystem::path out = std::filesystem::path(QUORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    const std::pair<const char*, QImage> pictures[] = {
        {"sequence_table.png", table},
        {"sequence_graph.png", graph},
        {"length_dialog.png", view()->m_pLenDlg->grab().toImage()},
        {"direction_dialog.png", view()->m_pAgctDlg->grab().toImage()},
        {"zoom_dialog.png", view()->m_pZoDlg->grab().toImage()},
    };
    for (const auto& [name, picture] : pictures) {
        EXPECT_TRUE(picture.save(QString::fromStdString((out / name).string()))) << name;
        if (std::string(name).find("dialog") != std::string::npos) {
            EXPECT_TRUE(LooksLikeAFilledDialog(picture)) << name;
        }
    }
}

// A file with no sequence to read gives no all-zero table and no empty graph: the window keeps
// the picture and the results it showed, and a message names the file and the reason.
TEST_F(DnaWindow, AFileWithoutASequenceKeepsThePictureAndSaysWhy) {
    struct Case {
        const char* content;
        const char* table_reason;  // Empty: the table of this file is a result.
        const char* graph_reason;
    };
    const Case cases[] = {
        {"LOCUS x\nDEFINITION no sequence.\n//\n", CDnaDoc::kNoOrigin, CDnaDoc::kNoOrigin},
        {"LOCUS x\nORIGIN\n//\n", CDnaDoc::kEmptySection, CDnaDoc::kEmptySection},
        {"LOCUS x\nORIGIN\n", CDnaDoc::kEmptySection, CDnaDoc::kEmptySection},
        {"LOCUS x\nORIGIN\n       61 acgtacgtac\n", "",
         "the sequence is not numbered from 1 (the first number found is '61')"},
    };
    const std::string path = File("seq.dna", 300);
    Open(path);
    app.ActiveChild()->showMaximized();
    ComputeTable(3);
    ComputeGraph();
    const std::string first_word = doc()->sort_arr[0].dna;
    const std::array<int64_t, CDnaDoc::kEntries> profile = doc()->step;
    const QImage graph = app.Grab();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        std::size_t messages = MessageCount();
        if (*c.table_reason != 0) {
            app.AnswerMessageBox(IDOK);
            app.Command(ID_COMMAND_LENGTH);
            Type(view()->m_pLenDlg.get(), 101, "4");
            Press(view()->m_pLenDlg.get(), IDOK);
            ASSERT_EQ(MessageCount(), ++messages);
            EXPECT_EQ(LastMessage().text, path + ": " + c.table_reason);
            EXPECT_EQ(doc()->m_Length, 3);
            EXPECT_EQ(doc()->sort_arr[0].dna, first_word);
            EXPECT_EQ(doc()->m_Ready_Table, 1);
        }
        app.AnswerMessageBox(IDOK);
        app.Command(ID_COMMAND_AGCT);
        Press(view()->m_pAgctDlg.get(), IDOK);
        ASSERT_EQ(MessageCount(), ++messages);
        EXPECT_EQ(LastMessage().text, path + ": " + c.graph_reason);
        EXPECT_EQ(doc()->step, profile);
        EXPECT_EQ(doc()->m_Ready_Graph, 1);
        EXPECT_EQ(app.Grab(), graph);  // The graph as it was, not an empty one.
    }
}

// Upper-case bases are bases in the window too: an upper-case file shows the table and the
// graph of its lower-case copy.
TEST_F(DnaWindow, UpperCaseFileShowsTheResultsOfItsLowerCaseCopy) {
    const std::string bases = MixedBases(700);
    std::string upper = bases;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    CDnaDoc lower;
    lower.OldFileName = WriteGenBank(app.TempPath("lower.dna"), bases).string();
    lower.m_Length = 4;
    lower.ReadFileTable();
    lower.ReadFileGraph();

    Open(WriteGenBank(app.TempPath("upper.dna"), upper).string());
    ComputeTable(4);
    for (int i = 0; i < CDnaDoc::kRows; ++i) {
        ASSERT_EQ(doc()->sort_arr[i].dna, lower.sort_arr[i].dna) << i;
        ASSERT_EQ(doc()->sort_arr[i].app, lower.sort_arr[i].app) << i;
    }
    EXPECT_GT(doc()->sort_arr[0].app, 0);
    ComputeGraph();
    EXPECT_EQ(doc()->step, lower.step);
    EXPECT_EQ(doc()->max_num, 700);
}

}  // namespace
