/*
 * Joins one view to an MDI child window: the frame takes over the view, and closing consults the
 * document before the window goes.
 */
#include "platform/mdi_child_wnd.h"

#include <QCloseEvent>

#include "platform/doc_template.h"
#include "platform/view.h"

CMDIChildWnd::CMDIChildWnd() : CWnd(this) { setAttribute(Qt::WA_DeleteOnClose); }

CDocument* CMDIChildWnd::GetActiveDocument() const {
    return view_ ? view_->GetDocument() : nullptr;
}

void CMDIChildWnd::SetView(std::unique_ptr<CView> view) {
    view_ = view.release();
    setWidget(view_);
}

CMDIChildWnd* CMDIChildWnd::FrameOf(const CView* view) {
    for (QWidget* parent = view->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(parent)) return frame;
    }
    return nullptr;
}

void CMDIChildWnd::closeEvent(QCloseEvent* event) {
    CDocument* document = GetActiveDocument();
    // While a second view still shows the document, closing this one loses nothing, so only the
    // last one asks.
    if (document != nullptr && document->Views().size() == 1 && !SaveModified(document)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
