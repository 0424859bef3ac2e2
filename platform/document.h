// Base of the program's documents: the views attached to it, its title, path and modified
// flag, and update notification. A document never knows what its views are: it calls
// UpdateAllViews and each view decides how to repaint. No Qt, so the documents run headless
// in the command line, the tests and the benchmarks.
#pragma once

#include <string>
#include <vector>

#include "platform/cmd_target.h"

class CDocument;

// What a document notifies. The desktop application's views implement it.
class DocumentObserver {
  public:
    virtual ~DocumentObserver() = default;
    // The document changed; `sender` is the observer that caused it (or null), `hint` its
    // detail (0 when none).
    virtual void OnUpdate(DocumentObserver* sender, long hint) = 0;
};

class CDocument : public CCmdTarget {
  public:
    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
    ~CDocument() override = default;

    // Notifies every attached observer except `sender`.
    void UpdateAllViews(DocumentObserver* sender = nullptr, long hint = 0);

    // Attaching is the view's business; a view detaches before it goes.
    void AddView(DocumentObserver* view);
    void RemoveView(DocumentObserver* view);
    const std::vector<DocumentObserver*>& Views() const { return views_; }

    // The modified flag: set by parameter changes, read when the document is closed.
    void SetModifiedFlag(bool modified = true);
    bool IsModified() const { return modified_; }

    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& GetTitle() const { return title_; }
    // The path the framework's own open bound the document to (may be empty).
    void SetPathName(const std::string& path) { path_name_ = path; }
    const std::string& GetPathName() const { return path_name_; }

    // Prepares a fresh document; returns false when it cannot be used.
    virtual bool OnNewDocument();

  private:
    std::vector<DocumentObserver*> views_;
    std::string title_;
    std::string path_name_;
    bool modified_ = false;  // Set by SetModifiedFlag; cleared by a new document.
};
