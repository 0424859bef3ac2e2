// The view of a sequence document and the controller of its window. It binds the document to
// a sequence file the user chooses (to one record of it, which the user picks, when it holds
// several), switches between the word table and the walk graph, opens the three parameter
// dialogs and carries their values into the document, starts the document's computations,
// enables the commands from the document's flags and keeps status panes 1 to 3. It holds no
// results: every paint draws from the document's members.
//
// Each view has its own mode, dialogs and file stem; file, parameters and results belong to
// the document and are shared by all its views.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/command_map.h"
#include "platform/scroll_view.h"
#include "sequence/dnadoc.h"

class CAgctDlg;
class CLenDlg;
class CStatusBar;
class CZoomDlg;

class CDnaView : public CScrollView {
  public:
    CDnaView();
    ~CDnaView() override;

    CDnaDoc* GetDocument() const { return static_cast<CDnaDoc*>(m_pDocument); }

    // Called by the dialogs on OK: store the dialog's values in the document, mark it
    // modified, repaint its views and (length, directions) compute the table or a fresh walk.
    void ChangeLenData();
    void ChangeAgctData();
    void ChangeZoomData();
    // Recomputes the walk over the zoom range just stored (after ChangeZoomData).
    void FlagOn();
    // Loads the whole range into the zoom dialog's bounds and fields (its Reset button).
    void OnReset();

    bool OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) override;

    std::unique_ptr<CLenDlg> m_pLenDlg;    // Word-length dialog; null until first used.
    std::unique_ptr<CAgctDlg> m_pAgctDlg;  // Base-direction dialog; null until first used.
    std::unique_ptr<CZoomDlg> m_pZoDlg;    // Zoom dialog; null until first used.
    // The picture the last Table (1) or Graph (0) that opened its dialog asked for.
    std::int16_t Read_Type = 1;
    std::int16_t m_Draw = 1;   // Display mode: 1 word table, 0 walk graph.
    std::string CharFileName;  // Stem of the chosen file, for status pane 1.

  protected:
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    void OnKillFocus(CWnd* other) override;
    void OnSetFocus(CWnd* other) override;
    void OnActivateView() override;

  private:
    enum class Computation { kTable, kFreshWalk };

    void OnFopen();
    void OnDrawTable();
    void OnDrawGraph();
    void OnCommandLength();
    void OnCommandAgct();
    void OnZoomZoomin();
    void OnUpdateDrawTable(CCmdUI* pCmdUI);
    void OnUpdateDrawGraph(CCmdUI* pCmdUI);
    void OnUpdateCommandLength(CCmdUI* pCmdUI);
    void OnUpdateCommandAgct(CCmdUI* pCmdUI);
    void OnUpdateZoomZoomin(CCmdUI* pCmdUI);

    void SetLenData();
    void SetAgctData();
    void SetZoomData();
    // Marks the document modified and repaints this view and then the others.
    void ParametersChanged();
    // Starts a table computation or a fresh walk.
    // `undo` puts back what the window showed before its parameters were changed.
    void ReadFile(Computation computation, const std::function<void()>& undo);
    // After a computation: when it could not open its file, its result is withdrawn and the
    // user told, so that nothing is shown as that file's result.
    void CheckFileRead(std::int16_t& ready_flag);
    // After a computation: when the file changed while it was read, puts back with `undo`
    // what the window showed before, tells the user and returns true.
    bool UndoneAfterChange(const std::function<void()>& undo);
    // After a computation: when it found no sequence in the file, puts back with `undo` what
    // the window showed before, says why (naming the file) and returns true.
    bool UndoneWithoutSequence(const std::function<void()>& undo);
    // Sets pane `index` of the main window's status bar, if there is one; `at_once` repaints
    // the pane now rather than with the next paint.
    void SetPaneText(int index, const std::string& text, bool at_once = true) const;

    static const CommandEntry<CDnaView> kCommands[11];
};
