// CMDIFrameWnd: the main window, holding the child windows of all documents, the menu bar,
// the accelerators, and the toolbar and status bar that a derived frame creates in OnCreate.
//
// Commands: every menu item, toolbar button and accelerator sends a command identifier. The
// frame routes it to the active view, the view's document (the framework's Close, Save and
// Save As included), the active child frame, this frame and last the application; the first
// target with a handler runs it. A command is enabled exactly when its update handler says so
// or, without one, when some target on the route handles it; a disabled command is not run,
// also not from its accelerator. Menus, toolbar and titles are brought up to date whenever the
// application goes idle and before a menu opens (OnIdleUpdateCmdUI).
//
// Menus: the menu resource of the active child's document type, or the frame's own while no
// child exists. The File popup shows the recent-file list in place of its "Recent File" item;
// the Window popup ends with the list of open windows.
#pragma once

#include <QMainWindow>
#include <map>
#include <vector>

#include "platform/wnd.h"

class CMDIChildWnd;
class CView;
class QMdiArea;
class QMenu;

class CMDIFrameWnd : public QMainWindow, public CWnd {
  public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // Loads menu, accelerators, icon and title of `resource_id` and calls OnCreate. Returns
    // false when OnCreate returns -1.
    bool LoadFrame(unsigned resource_id);
    // Creates the frame's own parts; a derived frame calls it first and adds its bars.
    // Returns 0 on success, -1 on failure.
    virtual int OnCreate();

    CMDIChildWnd* MDIGetActive() const;
    CView* GetActiveView() const;
    std::vector<CMDIChildWnd*> ChildFrames() const;
    QMdiArea* MdiArea() const { return mdi_area_; }

    // Lays the client area and the bars out again (after showing or hiding a bar).
    void RecalcLayout();
    // Places a control bar: a toolbar at the top, anything else at the bottom.
    void PlaceControlBar(QWidget* bar);
    // Shows the child frame made by a document template and makes it active.
    void AddChildFrame(CMDIChildWnd* frame);

    // Routes `action` for command `id` along the command route; true when a target handled it.
    bool RouteCommand(unsigned id, CmdAction action, CCmdUI* ui);
    // Whether command `id` is enabled now.
    bool IsCommandEnabled(unsigned id);
    // Runs command `id` when it is enabled, as a menu item, button or accelerator does.
    void OnCommand(unsigned id);
    // Brings menus, toolbar, window list, recent files and titles up to date.
    void OnIdleUpdateCmdUI();

    bool OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) override;

    // Window commands.
    void OnWindowNew();
    void OnMDICascade();
    void OnMDITile();
    void OnMDIIconArrange();
    // Shows or hides the bar whose child identifier is `id`; checks its item while visible.
    void OnBarCheck(unsigned id);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Where the `index`th window of a cascade goes, at the size a new window gets.
    QRect CascadeSlot(int index, const QWidget* frame) const;
    void BuildMenus(unsigned resource_id);
    QMenu* BuildPopup(const struct MenuItemResource& popup);
    void ShowMenuOf(unsigned menu_id);
    void UpdateActions(const QList<QAction*>& actions);
    void UpdateRecentFiles();
    void UpdateWindowList();
    void UpdateTitles();

    QMdiArea* mdi_area_;
    QWidget* client_;                                // MDI area above the bottom bars.
    unsigned frame_menu_id_ = 0;                     // Menu resource of the frame itself.
    unsigned shown_menu_id_ = 0;                     // Menu resource now on the menu bar.
    std::map<unsigned, std::vector<QMenu*>> menus_;  // Popups of each menu resource.
    std::vector<QMenu*> file_popups_;                // Popups that hold the recent-file list.
    std::vector<QMenu*> window_popups_;              // Popups that hold the window list.
    std::vector<QAction*> window_list_;              // Window-list items, rebuilt on change.
    std::vector<std::string> recent_shown_;          // Recent files as the menus now show them.
    std::string window_list_shown_;                  // Window list as the menus now show it.
    bool updating_ = false;                          // Guards OnIdleUpdateCmdUI against re-entry.
};
