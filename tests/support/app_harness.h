// AppHarness: starts the real desktop application inside a GUI test (QT_QPA_PLATFORM=offscreen)
// and drives it as a user would, without a display and without blocking.
//
//   AppHarness app(AppHarness::Start::kDna);   // New dialog at start-up answered "DNA Document"
//   app.AnswerFileDialog("/tmp/x/seq.dna");    // the next file dialog gets this name, then OK
//   app.Command(ID_FOPEN);                     // as the menu item or toolbar button would
//   EXPECT_EQ(app.PaneText(1), "seq");
//
// Modal windows are answered through ModalAnswers (tests/support/modal_answers.h): in the order
// the answers were queued, each by the next modal window that opens; an unanswered one fails
// the test instead of hanging it. Every message box seen is kept in Messages().
//
// Each harness has a profile (QSettings) of its own in a temporary folder; Restart() keeps it.
// The one QApplication of the test process has a sequence file on its command line, which the
// application must ignore.
#pragma once

#include <QImage>
#include <QKeySequence>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/modal_answers.h"

class CMainFrame;
class CMDIChildWnd;
class CQuorvelApp;
class CView;
class QAction;
class QMenu;
class QWidget;

class AppHarness {
  public:
    enum class Start { kCancelNew, kDna, kTxt };

    using Message = ModalAnswers::Message;

    explicit AppHarness(Start start = Start::kCancelNew);
    ~AppHarness();
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    // Ends the application (closing every window without questions) and starts it again
    // with the same profile.
    void Restart(Start start = Start::kCancelNew);

    CQuorvelApp& app() { return *app_; }
    CMainFrame& frame();

    // --- Answers for the next modal windows, in order (tests/support/modal_answers.h). ---
    void AnswerNew(int row) { modal_.AnswerNew(row); }
    void CancelNew() { modal_.CancelNew(); }
    void AnswerMessageBox(int result) { modal_.AnswerMessageBox(result); }
    void AnswerFileDialog(const std::string& name) { modal_.AnswerFileDialog(name); }
    void CancelFileDialog() { modal_.CancelFileDialog(); }
    void Answer(std::function<void(QWidget*)> answer) { modal_.Answer(std::move(answer)); }
    std::size_t PendingAnswers() const { return modal_.Pending(); }
    const std::vector<Message>& Messages() const { return modal_.Messages(); }

    // --- Acting. ---
    // Sends command `id` as a menu item or toolbar button does (ignored while disabled).
    void Command(unsigned id);
    // Presses a key in the main window (accelerators), e.g. QKeySequence("Ctrl+O").
    void Key(const QKeySequence& key);
    // Lets the event loop run and the application go idle, so menus, toolbar and titles are
    // up to date.
    void Idle();

    // --- Reading. ---
    bool Enabled(unsigned id);  // After an idle update.
    bool Checked(unsigned id);  // The menu item of `id` in the shown menu.
    std::string PaneText(int index);
    bool StatusBarVisible();
    bool ToolBarVisible();
    std::string MainTitle();
    std::vector<std::string> ChildTitles();  // In the order the windows were opened.
    CMDIChildWnd* ActiveChild();
    CView* ActiveView();
    // The popup titles of the shown menu bar ("&File", "&View", ...).
    std::vector<std::string> MenuTitles();
    // The items of a popup of the shown menu bar: their texts, "-" for a separator; hidden
    // items left out.
    std::vector<std::string> MenuItems(const std::string& popup_title);
    // The command ids of the same items, 0 for a separator.
    std::vector<unsigned> MenuCommands(const std::string& popup_title);
    // The menu action of command `id` in the shown menu bar (after an idle update), or null.
    QAction* MenuAction(unsigned id);
    // The toolbar's command ids in order, 0 for a separator.
    std::vector<unsigned> ToolbarCommands();
    // A picture of the main window as it is now.
    QImage Grab();

    // A path in a temporary folder of this harness (not the profile's), for test files.
    std::string TempPath(const std::string& name) const;

  private:
    void Launch(Start start);
    void Shutdown();
    QMenu* Popup(const std::string& title);

    ModalAnswers modal_;  // First: it makes the QApplication.
    QTemporaryDir profile_;
    QTemporaryDir files_;
    std::unique_ptr<CQuorvelApp> app_;
};
