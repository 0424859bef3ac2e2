/*
 * Holds the application-wide state and carries out the commands that belong to no single window.
 * The constructor publishes the object to AfxGetApp and the destructor withdraws it; in between,
 * Run drives the Qt event loop and then calls ExitInstance. Opening, saving and closing go through
 * the registered templates, which hold the documents, so a template has to be added before New or
 * Open can produce one. The recent-file list follows what OpenDocumentFile opens or fails to find,
 * and a single printer object, made on first request, serves printing and set-up.
 */
#include "platform/win_app.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "platform/command_map.h"
#include "platform/doc_template.h"
#include "platform/file_dialog.h"
#include "platform/mdi_child_wnd.h"
#include "platform/mdi_frame_wnd.h"
#include "platform/message_box.h"
#include "platform/new_type_dialog.h"
#include "platform/page_setup_dialog.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"
#include "platform/view.h"
#include "platform/wnd.h"

namespace {

CWinApp* current_app = nullptr;

constexpr unsigned AFX_IDS_APP_TITLE = 57344;
constexpr char kRecentGroup[] = "Recent File List";
constexpr char kPrinterGroup[] = "Printer Setup";

QColor ToQColor(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

const CommandEntry<CWinApp> kAppCommands[] = {
    Command(ID_APP_EXIT, &CWinApp::OnAppExit),
};

}  // namespace

CWinApp* AfxGetApp() { return current_app; }

QString AfxGetAppTitle() {
    return QString::fromStdString(current_app ? current_app->GetAppName()
                                              : AfxLoadString(AFX_IDS_APP_TITLE));
}

CWinApp::CWinApp(const char* app_name) : app_name_(app_name ? app_name : "") {
    current_app = this;
    // QSettings derives its storage place from these two names, so they are filled in before the
    // profile is read. Names that the program has already set are kept.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName("Quorvel");
    if (QCoreApplication::applicationName().isEmpty())
        QCoreApplication::setApplicationName("Quorvel");
    // Qt keeps override cursors on a stack, so each set needs a restore of its own.
    SetWaitCursorHooks({[] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                        [] { QApplication::restoreOverrideCursor(); }});
}

CWinApp::~CWinApp() {
    // Windows before templates, since closing a view reaches its template; and the documents'
    // windows before the main frame, which the views still use while they go.
    CloseAllDocuments();
    if (m_pMainWnd != nullptr) delete m_pMainWnd->Widget();
    templates_.clear();
    SetWaitCursorHooks({});
    // A later application object may have taken the place of this one; its pointer then stays.
    if (current_app == this) current_app = nullptr;
}

bool CWinApp::InitInstance() { return true; }

int CWinApp::Run() {
    running_ = true;
    const int code = QApplication::exec();
    running_ = false;
    // The larger code wins: 0 from the event loop and 2 from an ExitInstance override give 2.
    return std::max(code, ExitInstance());
}

// OnFilePrintSetup saves its own changes at once, but those made to the shared printer in the
// print dialog are saved here, so an override should call this version.
int CWinApp::ExitInstance() {
    SaveRecentFiles();
    SavePrinterSetup();
    return 0;
}

// A null name was stored as an empty one, so both lead to the resource string.
std::string CWinApp::GetAppName() const {
    return app_name_.empty() ? AfxLoadString(AFX_IDS_APP_TITLE) : app_name_;
}

void CWinApp::SetDialogBkColor(COLORREF background, COLORREF text) {
    dialog_colors_ = true;
    dialog_background_ = background;
    dialog_text_ = text;
}

// Leaves the widget's own palette alone until SetDialogBkColor has been called. Dialogs that are
// already open keep their colours, as nothing here goes back to them.
void CWinApp::ApplyDialogColors(QWidget* widget) const {
    if (!dialog_colors_) return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(dialog_background_));
    palette.setColor(QPalette::WindowText, ToQColor(dialog_text_));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Until this runs the limit is 0, and neither AddToRecentFileList nor SaveRecentFiles does
// anything. Empty slots are skipped: with only File1 and File3 stored, the list holds two entries.
void CWinApp::LoadStdProfileSettings(unsigned max_recent) {
    max_recent_ = max_recent;
    recent_files_.clear();
    QSettings settings;
    settings.beginGroup(kRecentGroup);
    for (unsigned i = 1; i <= max_recent_; ++i) {
        const QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty()) recent_files_.push_back(path.toStdString());
    }
}

void CWinApp::SaveRecentFiles() const {
    if (max_recent_ == 0) return;
    QSettings settings;
    settings.beginGroup(kRecentGroup);
    for (unsigned i = 1; i <= max_recent_; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        // Slots past the end are removed, or a shortened list would bring old entries back at the
        // next load. Two files under a limit of four clear File3 and File4.
        if (i <= recent_files_.size())
            settings.setValue(key, QString::fromStdString(recent_files_[i - 1]));
        else
            settings.remove(key);
    }
}

void CWinApp::AddToRecentFileList(const std::string& path) {
    if (max_recent_ == 0) return;
    // Removing the path first turns a repeat into a move to the front: adding c to a, b, c gives
    // c, a, b. Paths are compared as plain text.
    std::erase(recent_files_, path);
    recent_files_.insert(recent_files_.begin(), path);
    if (recent_files_.size() > max_recent_) recent_files_.resize(max_recent_);
    SaveRecentFiles();
}

void CWinApp::AddDocTemplate(std::unique_ptr<CMultiDocTemplate> doc_template) {
    templates_.push_back(std::move(doc_template));
}

void CWinApp::OnFileNew() {
    if (templates_.empty()) return;
    CMultiDocTemplate* chosen = templates_.front().get();
    if (templates_.size() > 1) {
        NewTypeDialog dialog(templates_, m_pMainWnd ? m_pMainWnd->Widget() : nullptr);
        ApplyDialogColors(&dialog);
        chosen = dialog.Choose();
    }
    if (chosen != nullptr) chosen->OpenDocumentFile("");
}

void CWinApp::OnFileOpen() {
    std::string filter;
    for (const auto& doc_template : templates_) {
        // Builds pairs of label and pattern divided by bars. A template with "Text Files" and
        // ".txt" gives "Text Files|*.txt|", and the catch-all pair after the loop ends the list
        // with a double bar.
        filter += doc_template->GetDocString(CMultiDocTemplate::filterName) + "|*" +
                  doc_template->GetDocString(CMultiDocTemplate::filterExt) + "|";
    }
    filter += "All Files (*.*)|*.*||";
    CFileDialog dialog(true, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(),
                       m_pMainWnd);
    dialog.SetTitle("File Open");
    if (dialog.DoModal() != IDOK) return;
    OpenDocumentFile(dialog.GetPathName());
}

CDocument* CWinApp::OpenDocumentFile(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    // Also refuses a directory. The path is dropped from the recent list exactly as given, which
    // matches when OnOpenRecentFile passes a stored entry.
    if (!file.isFile()) {
        AfxMessageBox("Failed to open document.", MB_OK | MB_ICONEXCLAMATION);
        std::erase(recent_files_, path);
        SaveRecentFiles();
        return nullptr;
    }
    const std::string absolute = file.absoluteFilePath().toStdString();
    // The canonical form resolves symbolic links, so a file reached through a link still matches
    // its open document. It is empty for a file that no longer exists, so a document whose file
    // was deleted never matches here.
    const QString canonical = file.canonicalFilePath();
    for (const auto& doc_template : templates_) {
        for (const auto& document : doc_template->Documents()) {
            if (document->GetPathName().empty() ||
                QFileInfo(QString::fromStdString(document->GetPathName())).canonicalFilePath() !=
                    canonical)
                continue;
            for (DocumentObserver* observer : document->Views()) {
                auto* view = dynamic_cast<CView*>(observer);
                auto* frame = view ? CMDIChildWnd::FrameOf(view) : nullptr;
                auto* main_frame = m_pMainWnd ? dynamic_cast<CMDIFrameWnd*>(m_pMainWnd) : nullptr;
                // Only the first view with a frame is brought forward. The document is returned
                // even if no window could be activated.
                if (frame && main_frame) {
                    main_frame->MdiArea()->setActiveSubWindow(frame);
                    break;
                }
            }
            // Only the window comes forward: the recent-file list keeps its order.
            return document.get();
        }
    }
    if (templates_.empty()) return nullptr;
    // The first template stands in when none matches; among several matches the earliest
    // registered wins.
    CMultiDocTemplate* chosen = templates_.front().get();
    for (const auto& doc_template : templates_) {
        if (doc_template->MatchesExtension(path)) {
            chosen = doc_template.get();
            break;
        }
    }
    CDocument* document = chosen->OpenDocumentFile(absolute);
    // Storing the absolute form keeps the entry valid when the working directory changes.
    if (document != nullptr) AddToRecentFileList(absolute);
    return document;
}

void CWinApp::OnOpenRecentFile(unsigned id) {
    // The second menu item, ID_FILE_MRU_FILE1 + 1, gives index 1. The path is copied because
    // OpenDocumentFile changes the list, which would leave a reference into it dangling.
    const std::size_t index = id - ID_FILE_MRU_FILE1;
    if (index < recent_files_.size()) OpenDocumentFile(std::string(recent_files_[index]));
}

QPrinter& CWinApp::GetPrinter() {
    // The saved set-up is applied once, on first use, and a value missing from the profile leaves
    // Qt's default. The printer name goes first because changing the printer may alter the page
    // settings.
    if (printer_ == nullptr) {
        printer_ = std::make_unique<QPrinter>();
        QSettings settings;
        settings.beginGroup(kPrinterGroup);
        const QString name = settings.value("PrinterName").toString();
        if (!name.isEmpty()) printer_->setPrinterName(name);
        if (settings.contains("PageSize"))
            printer_->setPageSize(
                QPageSize(static_cast<QPageSize::PageSizeId>(settings.value("PageSize").toInt())));
        if (settings.contains("Orientation"))
            printer_->setPageOrientation(
                static_cast<QPageLayout::Orientation>(settings.value("Orientation").toInt()));
    }
    return *printer_;
}

void CWinApp::SavePrinterSetup() const {
    // If nothing asked for the printer in this run, the stored set-up stays as it is.
    if (printer_ == nullptr) return;
    QSettings settings;
    settings.beginGroup(kPrinterGroup);
    settings.setValue("PrinterName", printer_->printerName());
    settings.setValue("PageSize", static_cast<int>(printer_->pageLayout().pageSize().id()));
    settings.setValue("Orientation", static_cast<int>(printer_->pageLayout().orientation()));
}

void CWinApp::OnFilePrintSetup() {
    QPrinter& printer = GetPrinter();
    QWidget* owner = m_pMainWnd ? m_pMainWnd->Widget() : nullptr;
    // The platform's page dialog serves only printers of a print system; a PDF or file
    // printer gets a page set-up of its own.
    if (printer.outputFormat() != QPrinter::NativeFormat) {
        PageSetupDialog dialog(&printer, owner);
        ApplyDialogColors(&dialog);
        if (dialog.exec() == QDialog::Accepted) SavePrinterSetup();
        return;
    }
    QPageSetupDialog dialog(&printer, owner);
    dialog.setObjectName("AfxPrintSetupDialog");
    if (dialog.exec() == QDialog::Accepted) SavePrinterSetup();
}

// Stops at the first document the user cancels; answers given before that are not undone.
bool CWinApp::SaveAllModified() {
    for (const auto& doc_template : templates_) {
        std::vector<CDocument*> documents;
        for (const auto& document : doc_template->Documents()) documents.push_back(document.get());
        for (CDocument* document : documents) {
            if (!SaveModified(document)) return false;
        }
    }
    return true;
}

void CWinApp::CloseAllDocuments() {
    for (const auto& doc_template : templates_) {
        // Closing a document can change the template's list, so the loop walks a copy of the
        // pointers.
        std::vector<CDocument*> documents;
        for (const auto& document : doc_template->Documents()) documents.push_back(document.get());
        for (CDocument* document : documents) doc_template->CloseDocument(document);
    }
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd != nullptr) m_pMainWnd->Widget()->close();
}

void CWinApp::EndWithoutQuestions() {
    // A modal window runs an event loop of its own inside the code that opened it; windows
    // may only close once that code has gone on and its loop has ended, which leaves Run's
    // loop (or none, before Run) as the only one.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }
    // In Run's own loop the level is 1, so the work goes ahead; inside a dialog opened from there
    // it is 2, so it is put off. Each pass dismisses one modal window, and nested ones take a pass
    // each.
    if (modal != nullptr || QThread::currentThread()->loopLevel() > (running_ ? 1 : 0)) {
        QTimer::singleShot(0, [this] { EndWithoutQuestions(); });
        return;
    }
    // With the documents gone first, closing the main window finds no modified document to ask
    // about.
    CloseAllDocuments();
    if (m_pMainWnd != nullptr) m_pMainWnd->Widget()->close();
    QCoreApplication::quit();
}

// An override has to pass on the ids it does not handle, or Exit and the recent-file items stop
// working. For a recent-file id, an update request returns false and leaves `ui` untouched.
bool CWinApp::OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) {
    if (DispatchCommand(this, kAppCommands, id, action, ui)) return true;
    if (id < ID_FILE_MRU_FILE1 || id > ID_FILE_MRU_FILE4) return false;
    if (action == CmdAction::kRun) OnOpenRecentFile(id);
    return action != CmdAction::kUpdate;
}
