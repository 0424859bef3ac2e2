// CWnd: the window operations that the program's views, frames and dialogs call, over the
// Qt widget that each of them is. A class is both its Qt widget and a CWnd:
//
//   class CView : public QWidget, public CWnd { CView() : CWnd(this) {} ... };
//
// A window may carry a child-window identifier (the status bar's 50000, a dialog control's
// 101); GetDescendantWindow and GetDlgItem find windows by it.
#pragma once

#include <string_view>

#include "platform/cmd_target.h"

class QRect;
class QWidget;

// Show states for ShowWindow.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

class CWnd : public CCmdTarget {
  public:
    // `self` is the widget this object is; it outlives nothing but this object.
    explicit CWnd(QWidget* self);
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    QWidget* Widget() const { return widget_; }
    // The CWnd that a widget is, or null when it is a plain Qt widget.
    static CWnd* FromWidget(QWidget* widget);

    void SetDlgCtrlID(int id);
    // The first window with child identifier `id` among this window's children, their
    // children and so on (not inside other top-level windows), or null. Finds only CWnds.
    CWnd* GetDescendantWindow(int id) const;
    // The control with identifier `id` in this window (any widget, as dialogs hold plain Qt
    // controls), or null.
    QWidget* GetDlgItem(int id) const;
    // The nearest CWnd among the widget's parents, or null.
    CWnd* GetParent() const;

    // Asks for a repaint of the whole window when the event loop next runs; the background is
    // always erased first, whatever `erase` says.
    void Invalidate(bool erase = true);
    // Repaints now what is pending.
    void UpdateWindow();
    // SW_HIDE hides the window, SW_SHOW and SW_SHOWNORMAL show it (a hidden window is raised
    // again). Returns whether it was visible before.
    bool ShowWindow(int show_command);
    bool IsWindowVisible() const;

    // A message box owned by this window; caption defaults to the application's title.
    int MessageBox(std::string_view text, const char* caption = nullptr, unsigned type = 0);

    // Sets the child identifier of any widget (used for dialog controls).
    static void SetControlId(QWidget* widget, int id);
    static int ControlId(const QWidget* widget);
    static QWidget* FindControl(const QWidget* root, int id);

  private:
    QWidget* widget_;
};

// Repaints at once, before anything else runs, every part of the application's windows that
// lies under `global_rect` (in screen coordinates): what a window that just closed uncovered,
// so that it stays painted while a long computation that follows keeps the event loop away.
void AfxRepaintBeneath(const QRect& global_rect);
