// CToolBar: a row of command buttons at the top of the main frame. Its images come from a
// strip of 16 x 15 pixel pictures (a toolbar bitmap of the resource set); each real button
// takes the next picture, and 0 in the button list stands for a separator. A button sends its
// command identifier to the frame, which routes it and keeps the buttons enabled or disabled.
#pragma once

#include <QToolBar>
#include <vector>

#include "platform/wnd.h"

class CToolBar : public QToolBar, public CWnd {
  public:
    CToolBar();

    // Makes the bar a child of `parent` with child identifier `id`; a main frame places it at
    // its top.
    bool Create(CWnd* parent, unsigned id);
    // Takes the picture strip of toolbar bitmap `resource_id`; false when there is none.
    bool LoadBitmap(unsigned resource_id);
    // One button per non-zero entry, a separator per 0; false before LoadBitmap or when the
    // strip has fewer pictures than buttons.
    bool SetButtons(const unsigned* ids, int count);

    // The button of command `id`, or null.
    QAction* ButtonFor(unsigned id) const;
    // The buttons, separators included, in order.
    const std::vector<QAction*>& Buttons() const { return buttons_; }

  private:
    std::vector<QPixmap> images_;
    std::vector<QAction*> buttons_;
};
