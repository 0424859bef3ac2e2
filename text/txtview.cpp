/*
 * Sets the scroll range from the document's extent, in pixels, at initial update only.
 */
#include "text/txtview.h"

void CTxtView::OnInitialUpdate() { SetScrollSizes(MM_TEXT, GetDocument()->GetDocSize()); }

void CTxtView::OnDraw(CDC*) {}
