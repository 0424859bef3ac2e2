#include "sequence_view/zoomdlg.h"

#include "platform/data_exchange.h"
#include "sequence_view/dnaview.h"

namespace {

const DialogTemplate& ZoomTemplate() {
    using enum DialogControlKind;
    static const DialogTemplate dialog{"Zoom in",
                                       0,
                                       0,
                                       123,
                                       94,
                                       8,
                                       "MS Sans Serif",
                                       {
                                           {kDefPushButton, 1, "OK", 4, 77, 50, 14},
                                           {kPushButton, 2, "Cancel", 60, 77, 50, 14},
                                           {kStatic, -1, "min:", 23, 16, 29, 8},
                                           {kStatic, -1, "max:", 84, 16, 31, 8},
                                           {kEdit, 106, "", 10, 33, 40, 14},
                                           {kEdit, 105, "", 66, 34, 40, 13},
                                           {kPushButton, 107, "Reset", 38, 53, 35, 14},
                                       }};
    return dialog;
}

}  // namespace

const CommandEntry<CZoomDlg> CZoomDlg::kCommands[1] = {
    Command(107, &CZoomDlg::OnClickedReset),
};

CZoomDlg::CZoomDlg(CDnaView* parent)
    : CDialog(ZoomTemplate(), parent),
      m_pParent(parent),
      min(1),
      max(parent->GetDocument()->init_max_num),
      m_Max_zoom(parent->GetDocument()->init_max_num),
      m_Min_zoom(1) {
    Create(parent);
}

void CZoomDlg::DoDataExchange(CDataExchange* pDX) {
    // The last position is checked first.
    DDX_Text(pDX, 105, m_Max_zoom);
    DDV_MinMaxLongLong(pDX, m_Max_zoom, min, max);
    DDX_Text(pDX, 106, m_Min_zoom);
    DDV_MinMaxLongLong(pDX, m_Min_zoom, min, max);
}

void CZoomDlg::OnOK() {
    if (!UpdateData(true)) return;
    CDialog::OnOK();
    m_pParent->ChangeZoomData();
    m_pParent->FlagOn();
}

bool CZoomDlg::OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) {
    return DispatchCommand(this, kCommands, id, action, ui) || CDialog::OnCmdMsg(id, action, ui);
}

void CZoomDlg::OnClickedReset() {
    m_pParent->OnReset();
    UpdateData(false);
}
