// CStatusBar: a row of text panes at the bottom of the main frame. It is only a read-out:
// it never shows command prompts or an idle text. Pane 0 has no border and takes the room
// the others leave; every other pane is a quarter of the screen's width. A hidden bar keeps
// taking texts, which are there when it is shown again.
#pragma once

#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wnd.h"

class QLabel;

class CStatusBar : public QWidget, public CWnd {
  public:
    CStatusBar();

    // Makes the bar a child of `parent` with child identifier `id`; a main frame places it
    // below its child windows.
    bool Create(CWnd* parent, unsigned id);
    // One pane per entry; every entry is 0 here (a plain text pane).
    bool SetIndicators(const unsigned* ids, int count);

    // Sets the text of pane `index`; with `update` the pane repaints at once. Returns false
    // for an index without a pane.
    bool SetPaneText(int index, std::string_view text, bool update = true);
    std::string GetPaneText(int index) const;
    int GetCount() const { return static_cast<int>(panes_.size()); }

  private:
    std::vector<QLabel*> panes_;
};
