/*
 * Creates documents with their frames and views, asks before closing a modified one, and deletes a
 * document once it has no view. OpenDocumentFile stores the new document in documents_, its owner,
 * and CreateNewFrame attaches a view to it, puts the view in a frame and adds that to the main
 * frame. Closing runs the other way: CloseDocument deletes the frames, and OnViewDetached erases
 * the document when its view list is empty. Document pointers handed out are valid only until
 * then.
 */
#include "platform/doc_template.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "platform/mdi_child_wnd.h"
#include "platform/mdi_frame_wnd.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"
#include "platform/view.h"
#include "platform/win_app.h"

namespace {

CMDIFrameWnd* MainFrame() {
    CWinApp* app = AfxGetApp();
    return app ? dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd) : nullptr;
}

// Saving writes nothing: the document is a view over its input file and has no stored form,
// so a save must never create, replace or truncate any file. It only records that nothing is
// left to save.
void SaveWithoutWriting(CDocument* document) { document->SetModifiedFlag(false); }

}  // namespace

bool SaveModified(CDocument* document) {
    if (!document->IsModified()) return true;
    const std::string question = QStringLiteral("Save Changes to %1?")
                                     .arg(QString::fromStdString(document->GetTitle()))
                                     .toStdString();
    switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        case IDCANCEL:
            return false;
        case IDYES:
            SaveWithoutWriting(document);
            return true;
        // Answering No lets the caller go on but leaves the modified flag set.
        default:
            return true;
    }
}

CMultiDocTemplate::CMultiDocTemplate(unsigned resource_id, DocumentFactory document,
                                     FrameFactory frame, ViewFactory view)
    : resource_id_(resource_id),
      document_factory_(std::move(document)),
      frame_factory_(std::move(frame)),
      view_factory_(std::move(view)) {}

CMultiDocTemplate::~CMultiDocTemplate() = default;

std::string CMultiDocTemplate::GetDocString(int index) const {
    const QStringList parts = QString::fromStdString(AfxLoadString(resource_id_)).split('\n');
    // An index past the last sub-string gives an empty string, so a short document string is
    // tolerated.
    return index >= 0 && index < parts.size() ? parts[index].toStdString() : std::string();
}

bool CMultiDocTemplate::MatchesExtension(const std::string& path) const {
    const QString extension = QString::fromStdString(GetDocString(filterExt));
    // The empty case is excluded first because every path ends with an empty string, and such a
    // type would match all files.
    return !extension.isEmpty() &&
           QString::fromStdString(path).endsWith(extension, Qt::CaseInsensitive);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const std::string& path) {
    std::unique_ptr<CDocument> document = document_factory_();
    if (!document->OnNewDocument()) return nullptr;
    if (path.empty()) {
        // The number is used up even if creating the frame then fails, but a document refused by
        // OnNewDocument takes none.
        document->SetTitle(GetDocString(docName) + std::to_string(++untitled_count_));
    } else {
        document->SetTitle(QFileInfo(QString::fromStdString(path)).fileName().toStdString());
        document->SetPathName(path);
    }
    CDocument* raw = document.get();
    documents_.push_back(std::move(document));
    if (CreateNewFrame(raw) == nullptr) {
        // Undoes the push_back above, so a document that got no window is not kept.
        std::erase_if(documents_, [raw](const auto& owned) { return owned.get() == raw; });
        return nullptr;
    }
    return raw;
}

CMDIChildWnd* CMultiDocTemplate::CreateNewFrame(CDocument* document) {
    CMDIFrameWnd* main_frame = MainFrame();
    // Checked before the factories run, so a failure leaves no frame or view behind.
    if (main_frame == nullptr) return nullptr;
    std::unique_ptr<CMDIChildWnd> frame = frame_factory_();
    std::unique_ptr<CView> view = view_factory_();
    view->AttachDocument(document, this);
    // Kept because moving the view into the frame empties `view`, while the update and focus calls
    // below still need it.
    CView* raw_view = view.get();
    frame->SetView(std::move(view));
    frame->setWindowIcon(AfxGetResources().Icon(resource_id_));
    CMDIChildWnd* raw_frame = frame.release();
    main_frame->AddChildFrame(raw_frame);
    // Runs after the document is attached and the frame added, so the view's first update finds
    // both in place.
    raw_view->OnInitialUpdate();
    raw_view->setFocus(Qt::OtherFocusReason);
    return raw_frame;
}

void CMultiDocTemplate::CloseDocument(CDocument* document) {
    // Deleting the last frame deletes the document, so collect the frames first.
    std::vector<CMDIChildWnd*> frames;
    for (DocumentObserver* observer : document->Views()) {
        if (auto* view = dynamic_cast<CView*>(observer)) {
            if (auto* frame = CMDIChildWnd::FrameOf(view)) frames.push_back(frame);
        }
    }
    for (CMDIChildWnd* frame : frames) delete frame;
}

// The caller must already have left the document's view list, or the document would be kept. When
// it was the last view, `document` dangles on return.
void CMultiDocTemplate::OnViewDetached(CDocument* document) {
    if (!document->Views().empty()) return;
    std::erase_if(documents_, [document](const auto& owned) { return owned.get() == document; });
}

bool CMultiDocTemplate::OnDocumentCmdMsg(CDocument* document, unsigned id, CmdAction action,
                                         CCmdUI*) {
    if (id != ID_FILE_CLOSE && id != ID_FILE_SAVE && id != ID_FILE_SAVE_AS) return false;
    if (action == CmdAction::kUpdate) return false;  // Enabled because it has a handler.
    if (action == CmdAction::kProbe) return true;
    if (id == ID_FILE_CLOSE) {
        // Cancel keeps the document open, yet the command still counts as handled and true is
        // returned. After CloseDocument the pointer must not be used.
        if (SaveModified(document)) CloseDocument(document);
    } else {
        SaveWithoutWriting(document);
    }
    return true;
}
