// The word-length dialog of a sequence view (template 101): one field for the length of the
// table's words, 3 to 6. Modeless; the view creates it on first use and shows it again later.
// OK with a length in range hides it and hands the length to the view, which computes the
// table; a length out of range is refused with the framework's message and the field reset to
// 3; a field without a number is refused once and nothing else happens.
#pragma once

#include <cstdint>

#include "platform/dialog.h"

class CDnaView;

class CLenDlg final : public CDialog {
  public:
    enum { IDD = 101 };

    // Creates the window at once, visible, showing the length 3.
    explicit CLenDlg(CDnaView* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    CDnaView* m_pParent;     // The view that owns the dialog and is called back on OK.
    std::uint16_t m_Length;  // The word length shown.
};
