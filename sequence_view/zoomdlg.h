// The zoom dialog of a sequence view (template 104): the first and last position of the range
// the walk covers. Both fields accept positions from `min` to `max`, which the dialog takes
// from the document's whole range when it is created and again on Reset; a first position
// above the last is accepted. Modeless; the view creates it on first use and shows it again
// later with the fields as they were left. OK hides it and hands the range to the view, which
// recomputes the walk over it.
#pragma once

#include <cstdint>

#include "platform/command_map.h"
#include "platform/dialog.h"

class CDnaView;

class CZoomDlg final : public CDialog {
  public:
    enum { IDD = 104 };

    // Creates the window at once, visible, with the range 1 to the document's last known
    // position.
    explicit CZoomDlg(CDnaView* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    bool OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) override;

    CDnaView* m_pParent;  // The view that owns the dialog and is called back.
    // Positions are 64-bit, as the document's are.
    std::int64_t min;         // Lowest position the fields accept.
    std::int64_t max;         // Highest position the fields accept.
    std::int64_t m_Max_zoom;  // Last position of the range (field 105).
    std::int64_t m_Min_zoom;  // First position of the range (field 106).

  private:
    // Loads the whole range into the bounds and the fields.
    void OnClickedReset();

    static const CommandEntry<CZoomDlg> kCommands[1];
};
