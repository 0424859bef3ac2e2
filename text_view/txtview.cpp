#include "text_view/txtview.h"

#include <QTimer>
#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include "input/file_source.h"
#include "platform/cmd_ui.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "platform/status_bar.h"
#include "platform/trace.h"
#include "platform/win_app.h"
#include "text_view/rank_graph_renderer.h"
#include "text_view/txt_table_renderer.h"

namespace {

const char kInitialName[] = "*.txt";
const char kFilter[] = "Text File (*.txt) | *.txt||";

// The extension test looks at the first three characters only, whatever their case: txt,
// TXT, Txt and TXTX pass; TEXT and tx do not.
bool HasTxtExtension(const std::string& extension) {
    if (extension.size() < 3) return false;
    std::string head = extension.substr(0, 3);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return head == "TXT";
}

}  // namespace

const CommandEntry<CTxtView> CTxtView::kCommands[] = {
    Command(ID_FOPEN, &CTxtView::OnFopen),
    Command(ID_DRAW_TABLE, &CTxtView::OnCommandTable),
    UpdateCommand(ID_DRAW_TABLE, &CTxtView::OnUpdateCommandTable),
    Command(ID_DRAW_GRAPH, &CTxtView::OnCommandGraph),
    UpdateCommand(ID_DRAW_GRAPH, &CTxtView::OnUpdateCommandGraph),
    Command(ID_FILE_PRINT, &CView::OnFilePrint),
    Command(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview),
};

bool CTxtView::OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) {
    return DispatchCommand(this, kCommands, id, action, ui) ||
           CScrollView::OnCmdMsg(id, action, ui);
}

void CTxtView::OnInitialUpdate() { SetScrollSizes(MM_TEXT, GetDocument()->GetDocSize()); }

void CTxtView::OnFopen() {
    CFileDialog dialog(true, "txt", kInitialName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter,
                       nullptr);
    dialog.DoModal();
    const std::string name = dialog.GetFileName();
    const std::string path = dialog.GetPathName();
    const std::string extension = dialog.GetFileExt();

    // A cancelled dialog leaves its initial name in place.
    if (path == kInitialName) {
        Invalidate(true);
        return;
    }
    if (!HasTxtExtension(extension)) {
        MessageBox("ONLY TXT FILES ! (*.txt)", nullptr, MB_ICONEXCLAMATION | MB_OK);
        AfxTrace("%s DNA\n", extension.substr(0, 3).c_str());
        return;
    }
    if (!input::OpenFile(path)) {
        MessageBox("Invalid Filename or Filepath", nullptr, MB_ICONEXCLAMATION | MB_OK);
        Invalidate(true);
        return;
    }
    CTxtDoc* doc = GetDocument();
    // What the window shows now, put back when the new file changes while it is read.
    const std::string shown_name = CharFileName, shown_path = doc->m_FileName;
    const std::int16_t shown_ready = doc->m_ready;
    std::vector<names> shown_rows(std::begin(doc->array_names), std::end(doc->array_names));

    CharFileName = name;
    doc->m_FileName = path;
    doc->m_ready = 0;
    doc->free_array();
    doc->ReadFile();
    if (doc->m_InputChanged) {
        CharFileName = shown_name;
        doc->m_FileName = shown_path;
        doc->m_ready = shown_ready;
        std::move(shown_rows.begin(), shown_rows.end(), std::begin(doc->array_names));
        doc->UpdateAllViews(nullptr, 0);
        MessageBox((path + " changed while it was being read").c_str(), nullptr,
                   MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    // The file opened a moment ago but not for the read (removed or locked in between): the
    // document is empty and says so.
    if (doc->m_OpenFailed) {
        MessageBox("Invalid Filename or Filepath", nullptr, MB_ICONEXCLAMATION | MB_OK);
    }
}

void CTxtView::OnCommandTable() {
    GetDocument()->m_grtype = 0;
    Invalidate(true);
}

void CTxtView::OnCommandGraph() {
    GetDocument()->m_grtype = 1;
    Invalidate(true);
}

void CTxtView::OnUpdateCommandTable(CCmdUI* pCmdUI) { pCmdUI->Enable(GetDocument()->m_ready != 0); }

void CTxtView::OnUpdateCommandGraph(CCmdUI* pCmdUI) { pCmdUI->Enable(GetDocument()->m_ready != 0); }

bool CTxtView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void CTxtView::OnPreparePage(CDC* pDC, CPrintInfo* info) {
    const CTxtDoc* doc = GetDocument();
    if (doc->m_ready != 1 || doc->m_grtype != 0) return;  // The graph is one page.
    if (info->m_nCurPage == 1) {
        // The table is laid out in the font selected when OnDraw starts: the surface's own.
        TEXTMETRIC metrics;
        pDC->GetTextMetrics(&metrics);
        print_bands_ = TxtTablePageBands(metrics, *doc, info->m_nPageHeight);
        info->m_nMaxPage = static_cast<unsigned>(print_bands_.size());
    }
    if (info->m_nCurPage > print_bands_.size()) return;
    const TableBand& band = print_bands_[info->m_nCurPage - 1];
    info->m_nBandTop = band.top;
    info->m_nBandBottom = band.bottom;
}

void CTxtView::OnDraw(CDC* pDC) {
    CTxtDoc* doc = GetDocument();
    ShowFileNameInStatusBar();

    // The report waits until the paint is over: a modal box must not run its own event loop
    // while this paint's painter is active.
    if (doc->Flag_Memory == 0 && !memory_report_pending_) {
        memory_report_pending_ = true;
        QTimer::singleShot(0, this, [this] { ReportMemoryFailure(); });
    }
    if (doc->m_ready != 1) return;
    if (doc->m_grtype == 0) {
        DrawTxtTable(*pDC, *doc);
        ApplyExtent(TxtTableExtent());
    } else if (doc->m_grtype == 1) {
        DrawRankGraph(*pDC, *doc);
        ApplyExtent(RankGraphExtent());
    }
}

void CTxtView::ReportMemoryFailure() {
    MessageBox("NOT ENOUGH MEMORY IN SYSTEME please release one of your document", nullptr, MB_OK);
    GetDocument()->Flag_Memory = 1;
    memory_report_pending_ = false;
}

void CTxtView::ShowFileNameInStatusBar() const {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pMainWnd == nullptr) return;
    auto* bar = dynamic_cast<CStatusBar*>(app->m_pMainWnd->GetDescendantWindow(IDW_STATUS_BAR));
    // Without an immediate repaint: the pane is in the window this paint is drawing.
    if (bar != nullptr) bar->SetPaneText(1, CharFileName, false);
}

void CTxtView::ApplyExtent(CSize extent) {
    // The document keeps the extent of the picture last shown: a view opened on it later
    // starts from it.
    GetDocument()->m_sizeDoc = extent;
    if (!(GetTotalSize() == extent)) SetScrollSizes(MM_TEXT, extent);
}
