/*
 * Keeps the list of views attached to a document and passes each change on to them; a new document
 * starts with no path and unmodified.
 */
#include "platform/document.h"

#include <algorithm>

void CDocument::UpdateAllViews(DocumentObserver* sender, long hint) {
    // Copy: a view may attach or detach another while it updates.
    const std::vector<DocumentObserver*> views = views_;
    for (DocumentObserver* view : views) {
        if (view != sender) view->OnUpdate(sender, hint);
    }
}

void CDocument::AddView(DocumentObserver* view) {
    // A view attached twice is stored once, so it gets one update per change.
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CDocument::RemoveView(DocumentObserver* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void CDocument::SetModifiedFlag(bool modified) { modified_ = modified; }

bool CDocument::OnNewDocument() {
    path_name_.clear();
    modified_ = false;
    return true;
}
