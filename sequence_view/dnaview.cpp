#include "sequence_view/dnaview.h"

#include <cctype>
#include <functional>
#include <tuple>

#include "input/file_source.h"
#include "platform/file_dialog.h"
#include "platform/list_choice_dialog.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "platform/status_bar.h"
#include "platform/trace.h"
#include "platform/win_app.h"
#include "records/record_file.h"
#include "sequence_view/agctdlg.h"
#include "sequence_view/lendlg.h"
#include "sequence_view/walk_graph_renderer.h"
#include "sequence_view/word_table_renderer.h"
#include "sequence_view/zoomdlg.h"

namespace {

// The byte after "FI" is the letter thorn (U+00FE); the text ends with a blank.
constexpr const char* kInvalidFile =
    "INVALID FI\xC3\xBE"
    "LENAME or FILEPATH ";

void ShowExclamation(const char* text) { AfxMessageBox(text, MB_ICONEXCLAMATION | MB_OK); }

// Everything the window shows of the last computations and the parameters they were made
// with, so that a computation over a file that changed under it can be undone.
auto Shown(CDnaDoc& doc) {
    // The tuple holds references, so copying from it reads the document and assigning to it writes
    // into the document. A member that a computation overwrites has to be listed here to be
    // restored; the file names are not listed, so an undo leaves the chosen file bound.
    return std::tie(doc.sort_arr, doc.dna_array, doc.limit_array, doc.m_Max_array, doc.m_Length,
                    doc.m_Ready_Table, doc.ThisFileTableDone, doc.step, doc.max_step, doc.max_array,
                    doc.scale, doc.base, doc.min_num, doc.max_num, doc.init_min_num,
                    doc.init_max_num, doc.prev_min_num, doc.prev_max_num, doc.num,
                    doc.m_Ready_Graph, doc.ThisFileGraphDone, doc.m_A_up, doc.m_A_dn, doc.m_C_up,
                    doc.m_C_dn, doc.m_G_up, doc.m_G_dn, doc.m_T_up, doc.m_T_dn);
}

// Puts back into `doc` what it shows now.
std::function<void()> KeepShown(CDnaDoc& doc) {
    // make_tuple copies the values now, while doc is captured by reference, so the returned
    // function must not outlive the document.
    return
        [&doc, kept = std::apply([](const auto&... member) { return std::make_tuple(member...); },
                                 Shown(doc))] { Shown(doc) = kept; };
}

std::string UpperCase(std::string text) {
    // A plain char can be negative for bytes above 127, and toupper is undefined for such values;
    // hence the cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The Open dialog's filter: every name the window reads, then the sequence files of old.
constexpr const char* kSequenceFilter =
    "Sequence Files (*.dna, GenBank, FASTA, EMBL, FASTQ)|"
    "*.dna;*.gb;*.gbk;*.genbank;*.fa;*.fasta;*.fna;*.ffn;*.frn;*.embl;*.fq;*.fastq;"
    "*.dna.gz;*.gb.gz;*.gbk.gz;*.genbank.gz;*.fa.gz;*.fasta.gz;*.fna.gz;*.ffn.gz;*.frn.gz;"
    "*.embl.gz;*.fq.gz;*.fastq.gz;"
    "*.dna.bz2;*.gb.bz2;*.gbk.bz2;*.genbank.bz2;*.fa.bz2;*.fasta.bz2;*.fna.bz2;*.ffn.bz2;"
    "*.frn.bz2;*.embl.bz2;*.fq.bz2;*.fastq.bz2;"
    "*.dna.xz;*.gb.xz;*.gbk.xz;*.genbank.xz;*.fa.xz;*.fasta.xz;*.fna.xz;*.ffn.xz;*.frn.xz;"
    "*.embl.xz;*.fq.xz;*.fastq.xz;"
    "*.dna.zst;*.gb.zst;*.gbk.zst;*.genbank.zst;*.fa.zst;*.fasta.zst;*.fna.zst;*.ffn.zst;"
    "*.frn.zst;*.embl.zst;*.fq.zst;*.fastq.zst|"
    "Dna File (*.dna)|*.dna|| ";

// Whether the file name `name` ends in one of the usual extensions of sequence files, each
// also followed by that of a compressor, in any case.
bool HasSequenceExtension(const std::string& name) {
    static constexpr const char* kExtensions[] = {"DNA", "GB",  "GBK", "GENBANK", "FA", "FASTA",
                                                  "FNA", "FFN", "FRN", "EMBL",    "FQ", "FASTQ"};
    static constexpr const char* kCompressed[] = {"", ".GZ", ".BZ2", ".XZ", ".ZST"};
    const std::string upper = UpperCase(name);
    for (const char* extension : kExtensions) {
        for (const char* compressed : kCompressed) {
            const std::string suffix = std::string(".") + extension + compressed;
            if (upper.size() > suffix.size() &&
                upper.compare(upper.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        }
    }
    return false;
}

// The list entry of a record: its name, index and length, as the command line heads it.
std::string RecordEntry(const records::ListedRecord& record) {
    return record.info.name + " (index " + std::to_string(record.info.index) + ", " +
           std::to_string(record.characters) + " bases)";
}

}  // namespace

const CommandEntry<CDnaView> CDnaView::kCommands[11] = {
    Command(ID_COMMAND_AGCT, &CDnaView::OnCommandAgct),
    Command(ID_COMMAND_LENGTH, &CDnaView::OnCommandLength),
    Command(ID_DRAW_TABLE, &CDnaView::OnDrawTable),
    UpdateCommand(ID_DRAW_TABLE, &CDnaView::OnUpdateDrawTable),
    Command(ID_DRAW_GRAPH, &CDnaView::OnDrawGraph),
    UpdateCommand(ID_DRAW_GRAPH, &CDnaView::OnUpdateDrawGraph),
    Command(ID_ZOOM_ZOOMIN, &CDnaView::OnZoomZoomin),
    Command(ID_FOPEN, &CDnaView::OnFopen),
    UpdateCommand(ID_ZOOM_ZOOMIN, &CDnaView::OnUpdateZoomZoomin),
    UpdateCommand(ID_COMMAND_AGCT, &CDnaView::OnUpdateCommandAgct),
    UpdateCommand(ID_COMMAND_LENGTH, &CDnaView::OnUpdateCommandLength),
};

// Defined here rather than in the header, which only forward-declares the dialog classes:
// unique_ptr needs their complete types to destroy them.
CDnaView::CDnaView() = default;

// The dialogs go first, while the view they call back still exists.
CDnaView::~CDnaView() {
    m_pLenDlg.reset();
    m_pAgctDlg.reset();
    m_pZoDlg.reset();
}

bool CDnaView::OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) {
    return DispatchCommand(this, kCommands, id, action, ui) ||
           CScrollView::OnCmdMsg(id, action, ui);
}

void CDnaView::OnInitialUpdate() { SetScrollSizes(MM_TEXT, GetDocument()->GetDocSize()); }

void CDnaView::OnDraw(CDC* pDC) {
    CDnaDoc* doc = GetDocument();
    StatusPanes panes;
    bool drawn = false;
    CSize extent;
    if (doc->m_Ready_Table == 1 && m_Draw == 1) {
        panes = DrawWordTable(*pDC, *doc);
        extent = WordTableExtent(*pDC, *doc);
        drawn = true;
    }
    if (doc->m_Ready_Graph == 1 && m_Draw == 0) {
        panes = DrawWalkGraph(*pDC, *doc);
        extent = WalkGraphExtent();
        drawn = true;
    }
    // Panes written while the view paints repaint right after it: a window cannot paint a
    // part of itself in the middle of another paint.
    if (drawn) {
        SetPaneText(2, panes.pane2, false);
        SetPaneText(3, panes.pane3, false);
        // The document keeps the extent of the picture last shown: a view opened on it later
        // starts from it. A new extent repaints the view with the origin its range allows.
        doc->m_sizeDoc = extent;
        if (GetTotalSize() != extent) SetScrollSizes(MM_TEXT, extent);
    }
    if (doc->m_Ready_Graph == 0 && doc->m_Ready_Table == 0) {
        for (int pane = 1; pane <= 3; ++pane) SetPaneText(pane, "", false);
    }
}

void CDnaView::OnKillFocus(CWnd* other) {
    CScrollView::OnKillFocus(other);
    for (int pane = 1; pane <= 3; ++pane) SetPaneText(pane, "");
}

void CDnaView::OnSetFocus(CWnd* other) {
    CScrollView::OnSetFocus(other);
    SetPaneText(1, CharFileName);
    // The repaint lets OnDraw refill panes 2 and 3, which OnKillFocus emptied.
    Invalidate(true);
}

// Pane 1 follows the active window even when the focus stays where it was (the window list
// runs from a menu, which leaves the focus alone).
void CDnaView::OnActivateView() { SetPaneText(1, CharFileName); }

void CDnaView::OnFopen() {
    CFileDialog dialog(true, "dna", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       kSequenceFilter);
    dialog.DoModal();
    const std::string stem = dialog.GetFileName();
    const std::string path = dialog.GetPathName();
    if (stem.empty()) {  // Cancelled.
        Invalidate(true);
        return;
    }
    // File dialogs report names as stored, so the extension is compared in upper case.
    const std::string extension = UpperCase(dialog.GetFileExt().substr(0, 3));
    const bool dna_name = extension == "DNA";
    if (!dna_name && !HasSequenceExtension(path)) {
        ShowExclamation("ONLY DNA FILES ! (*.dna)");
        AfxTrace("%s DNA\n", extension.c_str());
        return;
    }
    if (!input::OpenFile(path)) {
        ShowExclamation(kInvalidFile);
        Invalidate(true);
        return;
    }
    std::string record_name;
    input::Opener opener = input::OpenFile;
    BeginWaitCursor();  // Listing the records reads the whole file.
    const std::shared_ptr<records::RecordFile> file = records::RecordFile::Read(path);
    EndWaitCursor();
    if (!file->error().empty()) {
        // A plain *.dna file that holds no known layout is read as ever: its computations say
        // what it lacks.
        if (!(dna_name && !file->compressed() && file->error() == records::kNotSequenceFile)) {
            ShowExclamation((path + ": " + file->error()).c_str());
            Invalidate(true);
            return;
        }
    } else if (file->compressed() || file->format() != records::Format::kGenBank ||
               file->record_count() != 1) {
        // Anything but a plain GenBank file of one record is read record by record; a file
        // of several asks which one to show.
        int chosen = 0;
        if (file->record_count() > 1) {
            std::vector<std::string> entries;
            for (const records::ListedRecord& record : file->records())
                entries.push_back(RecordEntry(record));
            chosen = AfxChooseFromList(
                "Records of " + stem,
                "The file holds " + std::to_string(file->record_count()) + " records; show:",
                entries);
            if (chosen < 0) {
                Invalidate(true);
                return;
            }
            record_name = file->records()[static_cast<std::size_t>(chosen)].info.name;
        }
        opener = file->Opener(file->records()[static_cast<std::size_t>(chosen)].info.index);
    }
    CDnaDoc* doc = GetDocument();
    // The title names the record shown from a file of several.
    std::string title = doc->GetTitle();
    const std::string shown = " (" + doc->RecordName + ")";
    if (!doc->RecordName.empty() && title.size() > shown.size() &&
        title.compare(title.size() - shown.size(), shown.size(), shown) == 0)
        title.resize(title.size() - shown.size());
    doc->SetTitle(record_name.empty() ? title : title + " (" + record_name + ")");
    doc->RecordName = record_name;
    doc->open_input = opener;
    doc->OldFileName = path;
    CharFileName = stem;
    doc->m_Ready = 1;
    doc->ThisFileTableDone = 0;
    doc->ThisFileGraphDone = 0;
}

// The stored table is reused only if it belongs to the file now chosen and is marked done; then a
// repaint is enough. Otherwise nothing is computed here: the length dialog opens, and its OK
// starts the work through ChangeLenData.
void CDnaView::OnDrawTable() {
    m_Draw = 1;
    const CDnaDoc* doc = GetDocument();
    if (doc->OldFileName == doc->NewFileName && doc->ThisFileTableDone == 1) {
        Invalidate(true);
        return;
    }
    Read_Type = 1;
    OnCommandLength();
}

void CDnaView::OnDrawGraph() {
    m_Draw = 0;
    const CDnaDoc* doc = GetDocument();
    if (doc->OldFileName == doc->NewFileName && doc->ThisFileGraphDone == 1) {
        Invalidate(true);
        return;
    }
    Read_Type = 0;
    OnCommandAgct();
}

namespace {

// A view's dialog of one kind: made on first use (its window opens at once), shown again later.
template <class Dialog>
void CreateOrShow(std::unique_ptr<Dialog>& dialog, CDnaView* view) {
    if (!dialog) {
        dialog = std::make_unique<Dialog>(view);
    } else {
        dialog->ShowWindow(SW_SHOWNORMAL);
    }
}

}  // namespace

// The dialog must exist before SetLenData writes through its pointer, and UpdateData(false) must
// come last to bring the stored length into the field.
void CDnaView::OnCommandLength() {
    CreateOrShow(m_pLenDlg, this);
    SetLenData();
    m_pLenDlg->UpdateData(false);
}

void CDnaView::OnCommandAgct() {
    CreateOrShow(m_pAgctDlg, this);
    SetAgctData();
    m_pAgctDlg->UpdateData(false);
}

// The zoom fields keep what they showed last; only the members are refilled.
void CDnaView::OnZoomZoomin() {
    CreateOrShow(m_pZoDlg, this);
    SetZoomData();
}

void CDnaView::OnUpdateDrawTable(CCmdUI* pCmdUI) { pCmdUI->Enable(GetDocument()->m_Ready != 0); }

void CDnaView::OnUpdateDrawGraph(CCmdUI* pCmdUI) { pCmdUI->Enable(GetDocument()->m_Ready != 0); }

// Serves to change the length of a table that is ready; the first length is asked for by
// OnDrawTable, which calls OnCommandLength directly. With m_Draw 1 and m_Ready_Table 0 the command
// is disabled.
void CDnaView::OnUpdateCommandLength(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_Draw != 0 && GetDocument()->m_Ready_Table != 0);
}

void CDnaView::OnUpdateCommandAgct(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_Draw != 1 && GetDocument()->m_Ready_Graph != 0);
}

void CDnaView::OnUpdateZoomZoomin(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_Draw != 1 && GetDocument()->m_Ready_Graph != 0);
}

void CDnaView::SetLenData() { m_pLenDlg->m_Length = GetDocument()->m_Length; }

void CDnaView::SetAgctData() {
    const CDnaDoc* doc = GetDocument();
    m_pAgctDlg->m_A_up = doc->m_A_up;
    m_pAgctDlg->m_A_dn = doc->m_A_dn;
    m_pAgctDlg->m_G_up = doc->m_G_up;
    m_pAgctDlg->m_G_dn = doc->m_G_dn;
    m_pAgctDlg->m_C_up = doc->m_C_up;
    m_pAgctDlg->m_C_dn = doc->m_C_dn;
    m_pAgctDlg->m_T_up = doc->m_T_up;
    m_pAgctDlg->m_T_dn = doc->m_T_dn;
}

void CDnaView::SetZoomData() {
    m_pZoDlg->m_Min_zoom = GetDocument()->min_num;
    m_pZoDlg->m_Max_zoom = GetDocument()->max_num;
}

void CDnaView::ChangeLenData() {
    const std::function<void()> undo = KeepShown(*GetDocument());
    GetDocument()->m_Length = m_pLenDlg->m_Length;
    ParametersChanged();
    ReadFile(Computation::kTable, undo);
}

void CDnaView::ChangeAgctData() {
    CDnaDoc* doc = GetDocument();
    const std::function<void()> undo = KeepShown(*doc);
    doc->m_A_up = m_pAgctDlg->m_A_up;
    doc->m_A_dn = m_pAgctDlg->m_A_dn;
    doc->m_G_up = m_pAgctDlg->m_G_up;
    doc->m_G_dn = m_pAgctDlg->m_G_dn;
    doc->m_C_up = m_pAgctDlg->m_C_up;
    doc->m_C_dn = m_pAgctDlg->m_C_dn;
    doc->m_T_up = m_pAgctDlg->m_T_up;
    doc->m_T_dn = m_pAgctDlg->m_T_dn;
    ParametersChanged();
    ReadFile(Computation::kFreshWalk, undo);
}

void CDnaView::ChangeZoomData() {
    GetDocument()->min_num = m_pZoDlg->m_Min_zoom;
    GetDocument()->max_num = m_pZoDlg->m_Max_zoom;
    ParametersChanged();
}

void CDnaView::FlagOn() {
    CDnaDoc* doc = GetDocument();
    const std::function<void()> undo = KeepShown(*doc);
    doc->flag_eq_file = 1;
    doc->ReadFileGraph();
    if (UndoneAfterChange(undo) || UndoneWithoutSequence(undo)) return;
    CheckFileRead(doc->m_Ready_Graph);
}

// Fills only the dialog's members; the document keeps its range until ChangeZoomData copies them
// over.
void CDnaView::OnReset() {
    const CDnaDoc* doc = GetDocument();
    m_pZoDlg->min = doc->init_min_num;
    m_pZoDlg->m_Min_zoom = doc->init_min_num;
    m_pZoDlg->max = doc->init_max_num;
    m_pZoDlg->m_Max_zoom = doc->init_max_num;
}

void CDnaView::ParametersChanged() {
    GetDocument()->SetModifiedFlag(true);
    // UpdateAllViews(this) leaves out the calling view, so this one is invalidated separately.
    Invalidate(true);
    GetDocument()->UpdateAllViews(this);
}

// Each dialog's OK starts the computation its parameter belongs to: the length the table,
// the directions a fresh walk.
void CDnaView::ReadFile(Computation computation, const std::function<void()>& undo) {
    CDnaDoc* doc = GetDocument();
    if (computation == Computation::kTable) {
        // While the flag is 0, a paint does not draw the old table. The undo function was made
        // earlier and still holds the former flag, so an undone computation shows the old table
        // again.
        doc->m_Ready_Table = 0;
        doc->ReadFileTable();
        // Only a result that was not undone may reach CheckFileRead, which could otherwise clear
        // the ready flag just restored.
        if (UndoneAfterChange(undo) || UndoneWithoutSequence(undo)) return;
        CheckFileRead(doc->m_Ready_Table);
        return;
    }
    doc->m_Ready_Graph = 0;
    doc->SetModifiedFlag(true);
    Invalidate(true);
    doc->flag_eq_file = 0;
    doc->ReadFileGraph();
    if (UndoneAfterChange(undo) || UndoneWithoutSequence(undo)) return;
    CheckFileRead(doc->m_Ready_Graph);
}

bool CDnaView::UndoneAfterChange(const std::function<void()>& undo) {
    CDnaDoc* doc = GetDocument();
    if (!doc->m_InputChanged) return false;
    // Restored before the message box, because windows can repaint while the box is open. The
    // nullptr sender includes this view in the update.
    undo();
    doc->UpdateAllViews(nullptr, 0);
    ShowExclamation((doc->OldFileName + " changed while it was being read").c_str());
    return true;
}

bool CDnaView::UndoneWithoutSequence(const std::function<void()>& undo) {
    CDnaDoc* doc = GetDocument();
    if (doc->m_OpenFailed || doc->m_NoSequence.empty()) return false;
    undo();
    doc->UpdateAllViews(nullptr, 0);
    ShowExclamation((doc->OldFileName + ": " + doc->m_NoSequence).c_str());
    return true;
}

void CDnaView::CheckFileRead(std::int16_t& ready_flag) {
    if (!GetDocument()->m_OpenFailed) return;
    // The caller passes the flag of its own computation, table or graph. The new parameters stay
    // in the document; only the picture is withdrawn.
    ready_flag = 0;
    ShowExclamation(kInvalidFile);
}

void CDnaView::SetPaneText(int index, const std::string& text, bool at_once) const {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pMainWnd == nullptr) return;
    // The cast gives null both when no such window exists and when it is not a status bar; either
    // way the text is dropped.
    if (auto* bar =
            dynamic_cast<CStatusBar*>(app->m_pMainWnd->GetDescendantWindow(IDW_STATUS_BAR))) {
        bar->SetPaneText(index, text, at_once);
    }
}
