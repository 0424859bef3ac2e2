// The base-direction dialog of a sequence view (template 102): for each base a pair of
// check boxes, UP and DOWN, of which exactly one is marked; clicking a box marks it and clears
// its partner. Modeless; the view creates it on first use and shows it again later. OK hides
// it and hands the eight flags to the view, which computes a fresh walk.
#pragma once

#include <cstdint>

#include "platform/command_map.h"
#include "platform/dialog.h"

class CDnaView;

class CAgctDlg final : public CDialog {
  public:
    enum { IDD = 102 };

    // Creates the window at once, visible, with a down, c up, g down, t up.
    explicit CAgctDlg(CDnaView* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    bool OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) override;

    CDnaView* m_pParent;  // The view that owns the dialog and is called back on OK.
    // 1 in _up: the base steps the walk up; 1 in _dn: down.
    std::int16_t m_A_dn = 1, m_A_up = 0;
    std::int16_t m_C_dn = 0, m_C_up = 1;
    std::int16_t m_G_dn = 1, m_G_up = 0;
    std::int16_t m_T_dn = 0, m_T_up = 1;

  private:
    void OnClickedCheckAUp();
    void OnClickedCheckADn();
    void OnClickedCheckCUp();
    void OnClickedCheckCDn();
    void OnClickedCheckGUp();
    void OnClickedCheckGDn();
    void OnClickedCheckTUp();
    void OnClickedCheckTDn();
    // Marks `chosen`, clears `other` and shows all eight flags.
    void Choose(std::int16_t& chosen, std::int16_t& other);

    static const CommandEntry<CAgctDlg> kCommands[8];
};
