// CMainFrame: the main window with its toolbar (six buttons: New, Open, Graph, Table, Print,
// About) and its status bar of four panes, which the views use as their read-out (pane 1 the
// file, panes 2 and 3 the parameters; pane 0 stays empty).
#pragma once

#include "platform/mdi_frame_wnd.h"
#include "platform/status_bar.h"
#include "platform/tool_bar.h"

class CMainFrame : public CMDIFrameWnd {
  public:
    CMainFrame();

    int OnCreate() override;
    bool OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) override;

    // View > Status Bar: shows or hides the bar; its item is checked while the bar shows.
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CCmdUI* pCmdUI);

    static const unsigned buttons[8];     // Toolbar commands; 0 is a separator.
    static const unsigned indicators[4];  // Status panes; all plain text panes.

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
};
