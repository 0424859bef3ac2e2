/*
 * Answers modal windows from a timer, which keeps firing while a modal loop blocks the code that
 * opened the window. The Answer functions queue closures, and Poll hands the front one to the
 * active modal window, once per showing. A property on the window records that it was dealt with,
 * and an event filter resets it on hiding. A closure that meets the wrong kind of window reports a
 * failure and closes it, so the modal loop still ends.
 */
#include "tests/support/modal_answers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <algorithm>

#include "drawing/qt_environment.h"
#include "platform/resource_ids.h"

namespace {

constexpr int kPollMs = 10;
// At one poll every 10 ms, 300 polls come to about 3 seconds.
constexpr int kPatiencePolls = 300;  // How long an unanswered modal window may stay open.
constexpr char kAnswered[] = "harnessAnswered";

// Closes a modal window that nobody answered.
void Dismiss(QWidget* widget) {
    if (auto* dialog = qobject_cast<QDialog*>(widget))
        dialog->reject();
    else
        widget->close();
}

std::string Text(const QString& text) { return text.toStdString(); }

// Forgets that a window was answered once it hides, so a dialog run again is answered again.
class ForgetOnHide : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) watched->setProperty(kAnswered, false);
        return false;
    }
};

// The property is invalid until the first mark. ForgetOnHide sets it to false, which is still
// valid, so a window shown again gets no second filter. The window is the filter's parent and
// deletes it.
void MarkAnswered(QWidget* modal) {
    if (!modal->property(kAnswered).isValid()) modal->installEventFilter(new ForgetOnHide(modal));
    modal->setProperty(kAnswered, true);
}

ModalAnswers::Message Describe(QMessageBox* box) {
    ModalAnswers::Message message{
        Text(box->windowTitle()), Text(box->text()), box->icon() != QMessageBox::NoIcon, {}};
    // The order of buttons() need not be the order on screen, so they are sorted by global x.
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QAbstractButton* button : buttons)
        message.buttons.push_back(Text(button->text().remove('&')));
    return message;
}

}  // namespace

void EnsureTestApplication() {
    if (QApplication::instance() != nullptr) return;
    PrepareQtEnvironment();
    // QApplication keeps using argc and argv after its constructor returns, so both are static.
    static int argc = 2;
    static std::string program = "quorvel";
    static std::string file = QUORVEL_SOURCE_DIR "/tests/app/data/short.dna";
    static char* argv[] = {program.data(), file.data(), nullptr};
    new QApplication(argc, argv);  // Lives for the whole test process.
    QCoreApplication::setOrganizationName("QuorvelTest");
    QCoreApplication::setApplicationName("Quorvel");
}

ModalAnswers::ModalAnswers() {
    EnsureTestApplication();
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start(kPollMs);
}

ModalAnswers::~ModalAnswers() {
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " answers were never used";
}

void ModalAnswers::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        unanswered_polls_ = 0;
        return;
    }
    if (!modal->property(kAnswered).toBool()) {
        // Recorded before the answer runs, since that normally closes the box.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) messages_.push_back(Describe(box));
        if (!answers_.empty()) {
            // Taken off the queue before it runs, so an answer that reads Pending() or queues
            // another does not find itself there. The mark also comes first: closing the window
            // clears it, and a mark set afterwards would make a reused dialog look answered.
            auto answer = std::move(answers_.front());
            answers_.pop_front();
            MarkAnswered(modal);
            unanswered_polls_ = 0;
            answer(modal);
            return;
        }
        // The mark also means that an answer queued from now on goes to the next window, not to
        // this one.
        MarkAnswered(modal);  // Seen; waits for the patience below.
    }
    // This also covers an answer that left its window open: the count restarts at 0 with the
    // answer, and the 300th poll after it fails the test.
    if (++unanswered_polls_ < kPatiencePolls) return;
    ADD_FAILURE() << "modal window '" << Text(modal->windowTitle()) << "' ("
                  << modal->metaObject()->className() << ") stayed open: no answer, or one that"
                  << " did not close it";
    unanswered_polls_ = 0;
    Dismiss(modal);
}

void ModalAnswers::Answer(std::function<void(QWidget*)> answer) {
    answers_.push_back(std::move(answer));
}

void ModalAnswers::AnswerNew(int row) {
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

void ModalAnswers::CancelNew() {
    Answer([](QWidget* widget) {
        EXPECT_EQ(Text(widget->objectName()), "AfxNewTypeDialog");
        Dismiss(widget);
    });
}

void ModalAnswers::AnswerMessageBox(int result) {
    Answer([result](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr) {
            ADD_FAILURE() << "expected a message box, got " << Text(widget->windowTitle());
            return Dismiss(widget);
        }
        const QMessageBox::StandardButton wanted = result == IDYES      ? QMessageBox::Yes
                                                   : result == IDNO     ? QMessageBox::No
                                                   : result == IDCANCEL ? QMessageBox::Cancel
                                                                        : QMessageBox::Ok;
        QAbstractButton* button = box->button(wanted);
        if (button == nullptr) {
            ADD_FAILURE() << "message box '" << Text(box->text()) << "' has no such button";
            return Dismiss(widget);
        }
        // A click makes the box report this button as its result. A disabled button ignores it,
        // and the patience in Poll then ends the wait.
        button->click();
    });
}

void ModalAnswers::AnswerFileDialog(const std::string& name) {
    Answer([name](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        auto* edit = widget->findChild<QLineEdit*>("fileNameEdit");
        if (dialog == nullptr || edit == nullptr) {
            ADD_FAILURE() << "expected a file dialog, got " << Text(widget->windowTitle());
            return Dismiss(widget);
        }
        edit->setText(QString::fromStdString(name));
        // QFileDialog makes accept() protected while QDialog has it public; the call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
}

void ModalAnswers::CancelFileDialog() {
    Answer([](QWidget* widget) {
        EXPECT_NE(qobject_cast<QFileDialog*>(widget), nullptr);
        Dismiss(widget);
    });
}
