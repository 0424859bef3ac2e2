// CMDIChildWnd: a child window inside the main frame that holds one view of a document. Its
// title is the document's title (with ":1", ":2", ... while the document has several
// windows). Closing the last window of a modified document asks first whether to save it;
// Cancel keeps the window. Derived frames add nothing but their class.
#pragma once

#include <QMdiSubWindow>
#include <memory>

#include "platform/wnd.h"

class CDocument;
class CView;

class CMDIChildWnd : public QMdiSubWindow, public CWnd {
  public:
    CMDIChildWnd();

    CView* GetActiveView() const { return view_; }
    CDocument* GetActiveDocument() const;

    // Takes the view into the frame; called once by the document template.
    void SetView(std::unique_ptr<CView> view);
    // The frame that holds `view`, or null.
    static CMDIChildWnd* FrameOf(const CView* view);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    CView* view_ = nullptr;  // Owned through Qt as the frame's widget.
};
