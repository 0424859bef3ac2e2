// The view of a sequence document. For now it only takes its extent from the document and
// shows an empty window.
#pragma once

#include "platform/scroll_view.h"
#include "sequence/dnadoc.h"

class CDnaView : public CScrollView {
public:
    CDnaDoc* GetDocument() const { return static_cast<CDnaDoc*>(m_pDocument); }

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
};
