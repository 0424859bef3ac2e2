#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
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

constexpr int kPollMs = 10;
constexpr int kPatiencePolls = 300;  // How long an unanswered modal window may stay open.
constexpr char kAnswered[] = "harnessAnswered";

void EnsureApplication() {
    if (QApplication::instance() != nullptr) return;
    static int argc = 2;
    static std::string program = "quorvel";
    static std::string file = QUORVEL_SOURCE_DIR "/tests/app/data/short.dna";
    static char* argv[] = {program.data(), file.data(), nullptr};
    new QApplication(argc, argv);  // Lives for the whole test process.
    QCoreApplication::setOrganizationName("QuorvelTest");
    QCoreApplication::setApplicationName("Quorvel");
}

// Closes a modal window that nobody answered.
void Dismiss(QWidget* widget) {
    if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    else widget->close();
}

std::string Text(const QString& text) { return text.toStdString(); }

}  // namespace

AppHarness::AppHarness(Start start) {
    EnsureApplication();
    AfxSetResources(&QuorvelResources());
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start(kPollMs);
    Launch(start);
}

AppHarness::~AppHarness() { Shutdown(); }

void AppHarness::Launch(Start start) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile_.path());
    switch (start) {
        case Start::kCancelNew: CancelNew(); break;
        case Start::kDna: AnswerNew(0); break;
        case Start::kTxt: AnswerNew(1); break;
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
    for (const auto& doc_template : app_->GetDocTemplates()) {
        for (const auto& document : doc_template->Documents()) document->SetModifiedFlag(false);
    }
    app_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " answers were never used";
    answers_.clear();
}

void AppHarness::Restart(Start start) {
    Shutdown();
    Launch(start);
}

CMainFrame& AppHarness::frame() { return *static_cast<CMainFrame*>(app_->m_pMainWnd); }

void AppHarness::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        unanswered_polls_ = 0;
        return;
    }
    if (!modal->property(kAnswered).toBool()) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Message message{Text(box->windowTitle()), Text(box->text()),
                            box->icon() != QMessageBox::NoIcon, {}};
            QList<QAbstractButton*> buttons = box->buttons();
            std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            for (QAbstractButton* button : buttons)
                message.buttons.push_back(Text(button->text().remove('&')));
            messages_.push_back(message);
        }
        if (!answers_.empty()) {
            auto answer = std::move(answers_.front());
            answers_.pop_front();
            modal->setProperty(kAnswered, true);
            unanswered_polls_ = 0;
            answer(modal);
            return;
        }
    }
    if (++unanswered_polls_ < kPatiencePolls) return;
    ADD_FAILURE() << "modal window '" << Text(modal->windowTitle()) << "' ("
                  << modal->metaObject()->className() << ") was not answered";
    unanswered_polls_ = 0;
    modal->setProperty(kAnswered, true);
    Dismiss(modal);
}

void AppHarness::Answer(std::function<void(QWidget*)> answer) {
    answers_.push_back(std::move(answer));
}

void AppHarness::AnswerNew(int row) {
    Answer([row](QWidget* widget) {
        auto* list = widget->findChild<QListWidget*>();
        if (widget->objectName() != "AfxNewTypeDialog" || list == nullptr) {
            ADD_FAILURE() << "expected the New dialog, got " << Text(widget->windowTitle());
            return Dismiss(widget);
        }
        list->setCurrentRow(row);
        qobject_cast<QDialog*>(widget)->accept();
    });
}

void AppHarness::CancelNew() {
    Answer([](QWidget* widget) {
        EXPECT_EQ(Text(widget->objectName()), "AfxNewTypeDialog");
        Dismiss(widget);
    });
}

void AppHarness::AnswerMessageBox(int result) {
    Answer([result](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr) {
            ADD_FAILURE() << "expected a message box, got " << Text(widget->windowTitle());
            return Dismiss(widget);
        }
        const QMessageBox::StandardButton wanted = result == IDYES   ? QMessageBox::Yes
                                                   : result == IDNO  ? QMessageBox::No
                                                   : result == IDCANCEL ? QMessageBox::Cancel
                                                                        : QMessageBox::Ok;
        QAbstractButton* button = box->button(wanted);
        if (button == nullptr) {
            ADD_FAILURE() << "message box '" << Text(box->text()) << "' has no such button";
            return Dismiss(widget);
        }
        button->click();
    });
}

void AppHarness::AnswerFileDialog(const std::string& name) {
    Answer([name](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        auto* edit = widget->findChild<QLineEdit*>("fileNameEdit");
        if (dialog == nullptr || edit == nullptr) {
            ADD_FAILURE() << "expected a file dialog, got " << Text(widget->windowTitle());
            return Dismiss(widget);
        }
        edit->setText(QString::fromStdString(name));
        static_cast<QDialog*>(dialog)->accept();
    });
}

void AppHarness::CancelFileDialog() {
    Answer([](QWidget* widget) {
        EXPECT_NE(qobject_cast<QFileDialog*>(widget), nullptr);
        Dismiss(widget);
    });
}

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
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (app_ && app_->m_pMainWnd) frame().OnIdleUpdateCmdUI();
}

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

QAction* AppHarness::MenuAction(unsigned id) {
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

std::string AppHarness::TempPath(const std::string& name) const {
    return Text(files_.filePath(QString::fromStdString(name)));
}
