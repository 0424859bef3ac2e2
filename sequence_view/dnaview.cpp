#include "sequence_view/dnaview.h"

void CDnaView::OnInitialUpdate() { SetScrollSizes(MM_TEXT, GetDocument()->GetDocSize()); }

void CDnaView::OnDraw(CDC*) {}
