/*
 * Runs the application inside the test process, feeds it commands and keys, and reads back what
 * its main window shows. A start points QSettings at the harness's own folder, queues the answer
 * for the New dialog and then calls InitInstance; an end exits the application and checks that no
 * answer is left over. Command and Key finish with Idle, and the readers of menus and titles begin
 * with it, because command states are refreshed by idle updates. The accessors reach through app_,
 * so they work between a start and the end that follows it.
 */
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>

#include "app/mainfrm.h"
#include "app/quorvel.h"
#include "app/resources.h"
#include "platform/doc_template.h"
#include "platform/mdi_child_wnd.h"
#include "platform/resource_ids.h"
#include "platform/view.h"

namespace {

std::string Text(const QString& text) { return text.toStdString(); }

}  // namespace

AppHarness::AppHarness(Start start) {
    AfxSetResources(&QuorvelResources());
    Launch(start);
}

AppHarness::~AppHarness() { Shutdown(); }

void AppHarness::Launch(Start start) {
    // QSettings applies a new path to objects made after the call, so both formats are redirected
    // before the application exists.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile_.path());
    // The answer must be queued first, because the dialog runs its own modal loop inside
    // InitInstance. With kTxt, row 1 is queued and the pending count goes from 1 back to 0 during
    // that call.
    switch (start) {
        case Start::kCancelNew:
            CancelNew();
            break;
        case Start::kDna:
            AnswerNew(0);
            break;
        case Start::kTxt:
            AnswerNew(1);
            break;
    }
    app_ = std::make_unique<CQuorvelApp>();
    const bool started = app_->InitInstance();
    EXPECT_TRUE(started);
    EXPECT_EQ(PendingAnswers(), 0u) << "the New dialog did not come up at start-up";
    QApplication::setActiveWindow(&frame());
    Idle();
}

void AppHarness::Shutdown() {
    if (app_ == nullptr) return;
    // Clearing the flags keeps closing documents from asking whether to save.
    for (const auto& doc_template : app_->GetDocTemplates()) {
        for (const auto& document : doc_template->Documents()) document->SetModifiedFlag(false);
    }
    app_->ExitInstance();  // Writes the profile, as the real shut-down does.
    app_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(modal_.Pending(), 0u) << "answers were never used";
    // Cleared after the check, so a leftover answer is not reported again by ~ModalAnswers and
    // cannot reach a dialog of the next start.
    modal_.Clear();
}

void AppHarness::Restart(Start start) {
    Shutdown();
    Launch(start);
}

CMainFrame& AppHarness::frame() { return *static_cast<CMainFrame*>(app_->m_pMainWnd); }

// A command that opens a modal window returns after that window closes, so its answer must be
// queued before this call.
void AppHarness::Command(unsigned id) {
    frame().OnCommand(id);
    Idle();
}

void AppHarness::Key(const QKeySequence& key) {
    QApplication::setActiveWindow(&frame());
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &frame();
    QTest::keySequence(target, key);
    Idle();
}

void AppHarness::Idle() {
    // One pass can post new events or deletions, so there are several; processEvents alone may
    // leave deferred deletions waiting.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (app_ && app_->m_pMainWnd) frame().OnIdleUpdateCmdUI();
}

// Asks the toolbar button first, then the visible menu item, and falls back to the frame for a
// command with neither.
bool AppHarness::Enabled(unsigned id) {
    Idle();
    for (unsigned button : ToolbarCommands()) {
        if (button == id) return frame().m_wndToolBar.ButtonFor(id)->isEnabled();
    }
    if (QAction* action = MenuAction(id)) return action->isEnabled();
    return frame().IsCommandEnabled(id);
}

bool AppHarness::Checked(unsigned id) {
    Idle();
    QAction* action = MenuAction(id);
    return action != nullptr && action->isChecked();
}

std::string AppHarness::PaneText(int index) { return frame().m_wndStatusBar.GetPaneText(index); }

bool AppHarness::StatusBarVisible() { return frame().m_wndStatusBar.isVisible(); }

bool AppHarness::ToolBarVisible() { return frame().m_wndToolBar.isVisible(); }

std::string AppHarness::MainTitle() {
    Idle();
    return Text(frame().windowTitle());
}

std::vector<std::string> AppHarness::ChildTitles() {
    Idle();
    std::vector<std::string> titles;
    for (CMDIChildWnd* child : frame().ChildFrames()) titles.push_back(Text(child->windowTitle()));
    return titles;
}

CMDIChildWnd* AppHarness::ActiveChild() { return frame().MDIGetActive(); }

CView* AppHarness::ActiveView() { return frame().GetActiveView(); }

std::vector<std::string> AppHarness::MenuTitles() {
    Idle();
    std::vector<std::string> titles;
    for (QAction* action : frame().menuBar()->actions()) titles.push_back(Text(action->text()));
    return titles;
}

// The title includes the mnemonic mark: "&File" matches where "File" does not.
QMenu* AppHarness::Popup(const std::string& title) {
    for (QAction* action : frame().menuBar()->actions()) {
        if (Text(action->text()) == title) return action->menu();
    }
    return nullptr;
}

std::vector<std::string> AppHarness::MenuItems(const std::string& popup_title) {
    Idle();
    std::vector<std::string> items;
    QMenu* popup = Popup(popup_title);
    if (popup == nullptr) return items;
    for (QAction* action : popup->actions()) {
        if (!action->isVisible()) continue;
        items.push_back(action->isSeparator() ? "-" : Text(action->text()));
    }
    return items;
}

// Skips the same hidden items as MenuItems, so the two lists match index by index. An action
// without the property yields 0.
std::vector<unsigned> AppHarness::MenuCommands(const std::string& popup_title) {
    Idle();
    std::vector<unsigned> ids;
    QMenu* popup = Popup(popup_title);
    if (popup == nullptr) return ids;
    for (QAction* action : popup->actions()) {
        if (action->isVisible()) ids.push_back(action->property("commandId").toUInt());
    }
    return ids;
}

// Looks one level deep, so a command inside a submenu of a popup is not found.
QAction* AppHarness::MenuAction(unsigned id) {
    Idle();
    for (QAction* bar_action : frame().menuBar()->actions()) {
        if (bar_action->menu() == nullptr) continue;
        for (QAction* action : bar_action->menu()->actions()) {
            if (action->isVisible() && action->property("commandId").toUInt() == id) return action;
        }
    }
    return nullptr;
}

std::vector<unsigned> AppHarness::ToolbarCommands() {
    std::vector<unsigned> ids;
    for (QAction* button : frame().m_wndToolBar.Buttons())
        ids.push_back(button->isSeparator() ? 0 : button->property("commandId").toUInt());
    return ids;
}

QImage AppHarness::Grab() {
    Idle();
    return frame().grab().toImage();
}

// Builds the path only; no file is created.
std::string AppHarness::TempPath(const std::string& name) const {
    return Text(files_.filePath(QString::fromStdString(name)));
}
