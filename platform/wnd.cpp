/*
 * Implements the window operations as thin calls on the Qt widget given to the constructor.
 * Identifiers live in a dynamic property of the widget, so plain Qt controls can carry them as
 * well as CWnds, and both kinds of lookup share one recursive search. The way back from a widget
 * to its CWnd is a runtime cast, with no table to maintain.
 */
#include "platform/wnd.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include "platform/message_box.h"

namespace {

constexpr char kIdProperty[] = "quorvelControlId";

// Depth-first search of `root`'s children that stops at other top-level windows.
QWidget* FindChildById(const QWidget* root, int id, bool only_cwnds) {
    for (QObject* object : root->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child == nullptr || child->isWindow()) continue;
        // A widget without an identifier counts as 0, so a search for 0 returns the first
        // unnumbered child. Each child is tested before its own descendants.
        if (CWnd::ControlId(child) == id && (!only_cwnds || CWnd::FromWidget(child) != nullptr))
            return child;
        if (QWidget* found = FindChildById(child, id, only_cwnds)) return found;
    }
    return nullptr;
}

}  // namespace

CWnd::CWnd(QWidget* self) : widget_(self) {}

// Casts sideways between two bases of the same object, which works because both are polymorphic. A
// null widget gives null.
CWnd* CWnd::FromWidget(QWidget* widget) { return dynamic_cast<CWnd*>(widget); }

void CWnd::SetDlgCtrlID(int id) { SetControlId(widget_, id); }

CWnd* CWnd::GetDescendantWindow(int id) const {
    return FromWidget(FindChildById(widget_, id, true));
}

QWidget* CWnd::GetDlgItem(int id) const { return FindControl(widget_, id); }

CWnd* CWnd::GetParent() const {
    for (QWidget* parent = widget_->parentWidget(); parent; parent = parent->parentWidget()) {
        if (CWnd* wnd = FromWidget(parent)) return wnd;
    }
    return nullptr;
}

void CWnd::Invalidate(bool) { widget_->update(); }

void CWnd::UpdateWindow() { widget_->repaint(); }

bool CWnd::ShowWindow(int show_command) {
    const bool was_visible = widget_->isVisible();
    if (show_command == SW_HIDE) {
        widget_->hide();
    } else {
        widget_->show();
        // Only a top-level window is raised and activated; a child just becomes visible.
        if (widget_->isWindow()) {
            widget_->raise();
            widget_->activateWindow();
        }
    }
    return was_visible;
}

bool CWnd::IsWindowVisible() const { return widget_->isVisible(); }

int CWnd::MessageBox(std::string_view text, const char* caption, unsigned type) {
    return ShowMessageBox(widget_, text, caption, type);
}

void CWnd::SetControlId(QWidget* widget, int id) { widget->setProperty(kIdProperty, id); }

int CWnd::ControlId(const QWidget* widget) {
    const QVariant id = widget->property(kIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

QWidget* CWnd::FindControl(const QWidget* root, int id) { return FindChildById(root, id, false); }

void AfxRepaintBeneath(const QRect& global_rect) {
    // Each widget is repainted on its own: a window's repaint does not always reach the
    // widgets inside it at once.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            // findChildren also returns nested top-level windows such as owned dialogs. They are
            // skipped here because topLevelWidgets lists them separately.
            if (!widget->isVisible() || widget->isWindow() != (widget == window)) continue;
            // Moves the rectangle into the widget's coordinates and trims it. A 50 by 50 area at
            // (100, 100) over a 200 by 200 widget at (120, 90) starts at (-20, 10) and is cut to
            // 30 by 50 at (0, 10).
            const QRect area =
                QRect(widget->mapFromGlobal(global_rect.topLeft()), global_rect.size())
                    .intersected(widget->rect());
            if (!area.isEmpty()) widget->repaint(area);
        }
    }
}
