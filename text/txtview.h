// The view of a text document. For now it only takes its extent from the document and shows
// an empty window.
#pragma once

#include "platform/scroll_view.h"
#include "text/txtdoc.h"

class CTxtView : public CScrollView {
public:
    CTxtDoc* GetDocument() const { return static_cast<CTxtDoc*>(m_pDocument); }

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
};
