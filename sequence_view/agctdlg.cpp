/*
 * Ties eight check boxes to eight flags and keeps them in four opposite pairs. A click goes from
 * the command table through a small handler to Choose, which sets the pair in the members and
 * writes the members back to the boxes. OK goes the other way: the boxes are read into the
 * members, and when each pair is consistent the view is called and fetches the flags from this
 * object itself.
 */
#include "sequence_view/agctdlg.h"

#include "platform/data_exchange.h"
#include "sequence_view/dnaview.h"

namespace {

const DialogTemplate& DirectionTemplate() {
    using enum DialogControlKind;
    // The control ids do not follow the rows: 104 is the UP box at y 43, beside "C:", and 103 the
    // one at y 30, beside "G:". DoDataExchange and kCommands rely on these same ids.
    static const DialogTemplate dialog{"A,G,C,T",
                                       0,
                                       0,
                                       139,
                                       94,
                                       8,
                                       "MS Sans Serif",
                                       {
                                           {kDefPushButton, 1, "OK", 27, 75, 37, 14},
                                           {kPushButton, 2, "Cancel", 76, 75, 34, 14},
                                           {kAutoCheckBox, 102, "UP", 49, 18, 24, 10},
                                           {kAutoCheckBox, 105, "DOWN", 78, 18, 34, 10},
                                           {kAutoCheckBox, 103, "UP", 49, 30, 24, 10},
                                           {kAutoCheckBox, 104, "UP", 49, 43, 24, 10},
                                           {kAutoCheckBox, 106, "UP", 49, 55, 24, 10},
                                           {kAutoCheckBox, 107, "DOWN", 78, 30, 34, 10},
                                           {kAutoCheckBox, 108, "DOWN", 78, 43, 34, 10},
                                           {kAutoCheckBox, 109, "DOWN", 78, 55, 34, 10},
                                           {kStatic, -1, "A:", 35, 19, 9, 9},
                                           {kStatic, -1, "G:", 34, 31, 9, 9},
                                           {kStatic, -1, "C:", 34, 44, 9, 9},
                                           {kStatic, -1, "T:", 35, 56, 9, 9},
                                       }};
    return dialog;
}

}  // namespace

const CommandEntry<CAgctDlg> CAgctDlg::kCommands[8] = {
    Command(102, &CAgctDlg::OnClickedCheckAUp), Command(105, &CAgctDlg::OnClickedCheckADn),
    Command(104, &CAgctDlg::OnClickedCheckCUp), Command(108, &CAgctDlg::OnClickedCheckCDn),
    Command(103, &CAgctDlg::OnClickedCheckGUp), Command(107, &CAgctDlg::OnClickedCheckGDn),
    Command(106, &CAgctDlg::OnClickedCheckTUp), Command(109, &CAgctDlg::OnClickedCheckTDn),
};

CAgctDlg::CAgctDlg(CDnaView* parent) : CDialog(DirectionTemplate(), parent), m_pParent(parent) {
    Create(parent);
}

void CAgctDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, 105, m_A_dn);
    DDX_Check(pDX, 102, m_A_up);
    DDX_Check(pDX, 108, m_C_dn);
    DDX_Check(pDX, 104, m_C_up);
    DDX_Check(pDX, 107, m_G_dn);
    DDX_Check(pDX, 103, m_G_up);
    DDX_Check(pDX, 109, m_T_dn);
    DDX_Check(pDX, 106, m_T_up);
}

void CAgctDlg::OnOK() {
    UpdateData(true);
    // The boxes keep each pair complementary; values copied in from elsewhere may not be.
    if (m_A_up != m_A_dn && m_C_up != m_C_dn && m_G_up != m_G_dn && m_T_up != m_T_dn) {
        // The dialog is hidden before the view starts computing. With a pair such as 0 and 0
        // neither call is made and the dialog stays open.
        CDialog::OnOK();
        m_pParent->ChangeAgctData();
    }
}

bool CAgctDlg::OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) {
    return DispatchCommand(this, kCommands, id, action, ui) || CDialog::OnCmdMsg(id, action, ui);
}

// The boxes toggle by themselves, so a click on a marked one clears it; writing 1 back marks it
// again. For example, clicking UP for A when m_A_up is already 1 leaves the pair at 1 and 0. No
// UpdateData(true) is needed first, since the members already hold the other three pairs.
void CAgctDlg::Choose(std::int16_t& chosen, std::int16_t& other) {
    chosen = 1;
    other = 0;
    UpdateData(false);
}

void CAgctDlg::OnClickedCheckAUp() { Choose(m_A_up, m_A_dn); }
void CAgctDlg::OnClickedCheckADn() { Choose(m_A_dn, m_A_up); }
void CAgctDlg::OnClickedCheckCUp() { Choose(m_C_up, m_C_dn); }
void CAgctDlg::OnClickedCheckCDn() { Choose(m_C_dn, m_C_up); }
void CAgctDlg::OnClickedCheckGUp() { Choose(m_G_up, m_G_dn); }
void CAgctDlg::OnClickedCheckGDn() { Choose(m_G_dn, m_G_up); }
void CAgctDlg::OnClickedCheckTUp() { Choose(m_T_up, m_T_dn); }
void CAgctDlg::OnClickedCheckTDn() { Choose(m_T_dn, m_T_up); }
