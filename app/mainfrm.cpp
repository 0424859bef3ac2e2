#include "app/mainfrm.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/command_map.h"
#include "platform/resource_ids.h"
#include "platform/trace.h"

namespace {

const CommandEntry<CMainFrame> kCommands[] = {
    Command(ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar),
    UpdateCommand(ID_VIEW_STATUS_BAR, &CMainFrame::OnUpdateViewStatusBar),
};

}  // namespace

// Graph stands before Table.
const unsigned CMainFrame::buttons[8] = {
    ID_FILE_NEW, ID_FOPEN, 0, ID_DRAW_GRAPH, ID_DRAW_TABLE, 0, ID_FILE_PRINT, ID_APP_ABOUT,
};

const unsigned CMainFrame::indicators[4] = {0, 0, 0, 0};

CMainFrame::CMainFrame() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(area.width() * 9 / 10, area.height() * 9 / 10);
    }
}

int CMainFrame::OnCreate() {
    if (CMDIFrameWnd::OnCreate() == -1) return -1;
    if (!m_wndToolBar.Create(this, AFX_IDW_TOOLBAR) || !m_wndToolBar.LoadBitmap(IDR_MAINFRAME) ||
        !m_wndToolBar.SetButtons(buttons, 8)) {
        AfxTrace("Failed to create toolbar\n");
        return -1;
    }
    if (!m_wndStatusBar.Create(this, IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(indicators, 4)) {
        AfxTrace("Failed to create status bar\n");
        return -1;
    }
    return 0;
}

bool CMainFrame::OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) {
    return DispatchCommand(this, kCommands, id, action, ui) ||
           CMDIFrameWnd::OnCmdMsg(id, action, ui);
}

void CMainFrame::OnViewStatusBar() {
    CWnd* bar = GetDescendantWindow(IDW_STATUS_BAR);
    if (bar == nullptr) return;
    bar->ShowWindow(bar->IsWindowVisible() ? SW_HIDE : SW_SHOWNORMAL);
    RecalcLayout();
}

void CMainFrame::OnUpdateViewStatusBar(CCmdUI* pCmdUI) {
    if (CWnd* bar = GetDescendantWindow(IDW_STATUS_BAR))
        pCmdUI->SetCheck(bar->IsWindowVisible() ? 1 : 0);
}
