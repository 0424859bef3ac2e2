// ModalAnswers: answers the modal windows of a GUI test (message boxes, the New dialog, file,
// print and modal CDialog windows) without a person and without blocking. Answers are used in
// the order they were queued, each by the next modal window that opens. A modal window that
// opens with no answer queued is cancelled after a few seconds and fails the test, so a test
// never hangs. Every message box seen is kept.
//
// Works while something runs a modal loop (QDialog::exec); it polls on a timer of the thread's
// event loop. Needs a QApplication (EnsureTestApplication).
#pragma once

#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// Makes the test process's one QApplication on first use, with a sequence file on its command
// line (which the application must ignore).
void EnsureTestApplication();

class ModalAnswers {
  public:
    // A message box as the user saw it.
    struct Message {
        std::string caption;
        std::string text;
        bool has_icon = false;
        std::vector<std::string> buttons;  // "OK", "Yes", "No", "Cancel", left to right.
    };

    ModalAnswers();
    // Fails the test for answers never used.
    ~ModalAnswers();
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    // The New dialog: pick row 0 (DNA Document) or 1 (TXT Document), or cancel it.
    void AnswerNew(int row);
    void CancelNew();
    // A message box: press the button of result IDOK, IDYES, IDNO or IDCANCEL.
    void AnswerMessageBox(int result);
    // A file dialog: type `name` (a full path, or a name relative to the dialog's folder) and
    // press its accept button; or cancel it.
    void AnswerFileDialog(const std::string& name);
    void CancelFileDialog();
    // Anything else: `answer` gets the modal widget and must close it.
    void Answer(std::function<void(QWidget*)> answer);

    std::size_t Pending() const { return answers_.size(); }
    // Forgets answers not used (without failing).
    void Clear() { answers_.clear(); }
    const std::vector<Message>& Messages() const { return messages_; }

  private:
    void Poll();

    std::deque<std::function<void(QWidget*)>> answers_;
    std::vector<Message> messages_;
    QTimer poll_;
    int unanswered_polls_ = 0;
};
