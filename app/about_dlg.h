// CAboutDlg: the About box (dialog 100): the program's icon, name and version, and OK.
#pragma once

#include "platform/dialog.h"

class CAboutDlg : public CDialog {
  public:
    enum { IDD = 100 };
    CAboutDlg();
};
