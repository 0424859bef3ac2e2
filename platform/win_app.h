// CWinApp: the application object. Exactly one exists while the program runs (AfxGetApp);
// the program's class derives from it and overrides InitInstance, which registers the
// document templates, creates the main frame (m_pMainWnd) and asks for a first document.
//
// It owns the document templates, the recent-file list (four entries, kept in the
// application's profile through QSettings) and the printer set-up. Its command map holds
// Exit and the recent-file items; the derived class binds New, Open and Print Setup to
// OnFileNew, OnFileOpen and OnFilePrintSetup in its own map. Constructing it installs the
// wait-cursor hooks; a QApplication must exist first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "drawing/gdi_object.h"
#include "platform/cmd_target.h"

class CDocument;
class CMultiDocTemplate;
class CWnd;
class QPrinter;
class QString;
class QWidget;

class CWinApp : public CCmdTarget {
  public:
    // `app_name` is the title of message boxes; null takes string 57344 of the resources.
    explicit CWinApp(const char* app_name = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Prepares the program; false ends it at once.
    virtual bool InitInstance();
    // Runs the event loop until the main window closes, then ExitInstance; returns the exit
    // code.
    int Run();
    // Writes the profile; returns the exit code.
    virtual int ExitInstance();

    // The title of message boxes that have none of their own.
    std::string GetAppName() const;

    // Background and text colour of every dialog and message box of the application.
    void SetDialogBkColor(COLORREF background = RGB(192, 192, 192), COLORREF text = RGB(0, 0, 0));
    // Loads the recent-file list (`max_recent` entries) and the printer set-up.
    void LoadStdProfileSettings(unsigned max_recent = 4);

    void AddDocTemplate(std::unique_ptr<CMultiDocTemplate> doc_template);
    const std::vector<std::unique_ptr<CMultiDocTemplate>>& GetDocTemplates() const {
        return templates_;
    }

    // The framework's New: the type dialog when several templates exist (first type selected),
    // then a new untitled document; Cancel creates none.
    void OnFileNew();
    // The framework's Open: the "File Open" dialog, then OpenDocumentFile.
    void OnFileOpen();
    // The printer set-up dialog on the application's printer: the platform's page dialog for a
    // printer of the print system, a page set-up of its own for a PDF or file printer.
    void OnFilePrintSetup();
    // Asks about every modified document and, unless cancelled, closes the main window.
    void OnAppExit();
    // Ends the program as Exit does but asks nothing: open modal windows are rejected, then
    // once the code that opened them has gone on, every document window and the main window
    // close and the event loop ends. For termination signals (platform/termination_signals.h).
    void EndWithoutQuestions();

    // Activates the window of the document that has `path` (the recent-file list stays as it
    // is), or makes a new document of the type the extension names (the first type for any
    // other extension) in a new window, titled with the file's name, and puts the path at the
    // top of the recent-file list. The document
    // reads nothing from the file. A file that does not exist is refused with a message and
    // leaves the recent-file list. Returns the document, or null.
    CDocument* OpenDocumentFile(const std::string& path);

    // Most recent first, at most the loaded number of entries.
    const std::vector<std::string>& GetRecentFiles() const { return recent_files_; }
    void AddToRecentFileList(const std::string& path);

    // Asks "Save Changes to %1?" for every modified document; false when the user cancelled.
    bool SaveAllModified();
    // Closes every document window without asking.
    void CloseAllDocuments();

    // The printer that printing, preview and printer set-up share.
    QPrinter& GetPrinter();
    // Gives a dialog or message box the application's dialog colours.
    void ApplyDialogColors(QWidget* widget) const;

    bool OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) override;

    CWnd* m_pMainWnd = nullptr;  // The main frame, once InitInstance made it.
    int m_nCmdShow = 1;          // The show state of the main window (SW_SHOWNORMAL).

  private:
    void OnOpenRecentFile(unsigned id);
    void SaveRecentFiles() const;
    void SavePrinterSetup() const;

    std::string app_name_;
    std::vector<std::unique_ptr<CMultiDocTemplate>> templates_;
    std::vector<std::string> recent_files_;
    unsigned max_recent_ = 0;
    std::unique_ptr<QPrinter> printer_;
    bool dialog_colors_ = false;
    bool running_ = false;  // Run's event loop is running.
    COLORREF dialog_background_ = RGB(192, 192, 192);
    COLORREF dialog_text_ = RGB(0, 0, 0);
};

// The application object, or null when none exists.
CWinApp* AfxGetApp();
// The application's title as a Qt string, for captions.
QString AfxGetAppTitle();
