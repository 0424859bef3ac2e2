// The window of a text document. Its Open command binds a text file to the document and
// reads it; Table and Graph switch the document between its two pictures, and are enabled
// only while a result is ready. Every paint, on screen, in print preview and on the printer,
// writes the file's name into status pane 1, reports a read that ran out of memory, and draws
// the table or the graph (text_view/txt_table_renderer.h, text_view/rank_graph_renderer.h).
//
// The display mode lives in the document (m_grtype), so all its views show the same picture.
#pragma once

#include <string>
#include <vector>

#include "platform/command_map.h"
#include "platform/scroll_view.h"
#include "text/txtdoc.h"
#include "text_view/txt_table_renderer.h"

class CTxtView : public CScrollView {
  public:
    CTxtDoc* GetDocument() const { return static_cast<CTxtDoc*>(m_pDocument); }

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    // Shows the print dialog. The table prints on as many pages as it needs, each cut
    // between rows; the graph prints on one page. Every page is drawn by OnDraw.
    bool OnPreparePrinting(CPrintInfo* info) override;
    void OnPreparePage(CDC* pDC, CPrintInfo* info) override;
    bool OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) override;

    // Asks for a text file and reads it into the document. A cancelled dialog, a file that
    // is not *.txt, or one that does not open leaves the document and the name as they were.
    void OnFopen();
    void OnCommandTable();
    void OnCommandGraph();
    void OnUpdateCommandTable(CCmdUI* pCmdUI);
    void OnUpdateCommandGraph(CCmdUI* pCmdUI);

    // Name of the current text file without directory and extension, shown in status pane
    // 1; empty until a file is accepted. Kept whole, however long.
    std::string CharFileName;

  private:
    // Shows the out-of-memory message of the last read and, once it is closed, marks the
    // failure reported.
    void ReportMemoryFailure();
    // Writes CharFileName into pane 1 of the main frame's status bar, when there is one.
    void ShowFileNameInStatusBar() const;
    // Keeps the extent of the picture just drawn in the document and gives it to the scroll
    // range. Only a change is applied, since applying it repaints the view.
    void ApplyExtent(CSize extent);

    static const CommandEntry<CTxtView> kCommands[];
    std::vector<TableBand> print_bands_;  // The pages of the table being printed.
    bool memory_report_pending_ = false;  // A paint has asked for the memory report.
};
