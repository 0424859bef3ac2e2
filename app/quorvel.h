// CQuorvelApp: the application object. InitInstance registers the sequence and the text
// document types, shows the main frame and asks for a first document; the command line is
// ignored.
#pragma once

#include "platform/win_app.h"

class CQuorvelApp : public CWinApp {
  public:
    CQuorvelApp() = default;

    bool InitInstance() override;
    bool OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) override;

    void OnAppAbout();
};
