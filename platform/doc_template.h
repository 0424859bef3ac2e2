// CMultiDocTemplate: one document type of the application. It binds a resource identifier
// (menu, icon and document string of the type) to the classes of its document, child frame
// and view, creates documents with one frame and view each, and owns the documents it made:
// a document lives while it has a view and is deleted when its last view goes.
//
// The document string has seven sub-strings separated by "\n": window title, document name
// (base of new titles: "Dna" gives Dna1, Dna2, ...), type name for the New dialog, filter
// name and extension for the Open dialog, and two registry names that nothing here uses.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cmd_target.h"
#include "platform/document.h"

class CMDIChildWnd;
class CView;

// Creates an object of class T, for the factories of a template.
template <class T>
std::unique_ptr<T> CreateObject() {
    return std::make_unique<T>();
}

class CMultiDocTemplate {
  public:
    enum DocStringIndex {
        windowTitle = 0,
        docName = 1,
        fileNewName = 2,
        filterName = 3,
        filterExt = 4,
        regFileTypeId = 5,
        regFileTypeName = 6,
    };
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CMDIChildWnd>()>;
    using ViewFactory = std::function<std::unique_ptr<CView>()>;

    CMultiDocTemplate(unsigned resource_id, DocumentFactory document, FrameFactory frame,
                      ViewFactory view);
    ~CMultiDocTemplate();
    CMultiDocTemplate(const CMultiDocTemplate&) = delete;
    CMultiDocTemplate& operator=(const CMultiDocTemplate&) = delete;

    unsigned GetResourceId() const { return resource_id_; }
    // Sub-string `index` of the document string (resource string of the template's id).
    std::string GetDocString(int index) const;
    // True when the file's extension is this type's (compared without regard to case).
    bool MatchesExtension(const std::string& path) const;

    // Creates a document with a frame and a view in the main frame and activates it. An empty
    // `path` makes an untitled document (titled with the document name and the next number);
    // otherwise the document is titled with the file's name and remembers the path, reading
    // nothing from it. Returns null when the document refused (OnNewDocument false).
    CDocument* OpenDocumentFile(const std::string& path);
    // Another frame and view on `document`, initially updated and active.
    CMDIChildWnd* CreateNewFrame(CDocument* document);

    const std::vector<std::unique_ptr<CDocument>>& Documents() const { return documents_; }
    // Closes every window of `document` without asking; the document goes with the last.
    void CloseDocument(CDocument* document);
    // Called by a view that detaches: deletes the document when it has no view left.
    void OnViewDetached(CDocument* document);

    // The commands a document handles for the framework: Close, Save and Save As. Saving
    // never writes, creates or truncates a file (the documents have no stored form): it only
    // clears the modified flag.
    bool OnDocumentCmdMsg(CDocument* document, unsigned id, CmdAction action, CCmdUI* ui);

  private:
    unsigned resource_id_;
    DocumentFactory document_factory_;
    FrameFactory frame_factory_;
    ViewFactory view_factory_;
    std::vector<std::unique_ptr<CDocument>> documents_;
    int untitled_count_ = 0;  // Numbers given to untitled documents so far.
};

// The framework's save question for a modified document: "Save Changes to %1?" with Yes, No
// and Cancel. Yes saves (writing nothing, see OnDocumentCmdMsg). Returns false on Cancel;
// true at once when the document is not modified.
bool SaveModified(CDocument* document);
