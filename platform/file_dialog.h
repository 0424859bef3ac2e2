// CFileDialog: the file-open (or save) dialog. It is Qt's own widget dialog, never the
// desktop's, so that it looks the same everywhere and tests can drive it.
//
// - `default_ext` (without the dot) is appended to a typed name that has no extension.
// - `file_name` is the name the dialog starts with ("*.txt" starts it filtered).
// - `filter` is "description|pattern|description|pattern||": it is split at each "|" into
//   pairs, up to the first empty description; patterns may list several, separated by ";".
//   Each description is shown as it is.
// - `flags`: OFN_FILEMUSTEXIST accepts existing files only; OFN_OVERWRITEPROMPT asks before
//   a save dialog replaces a file; the read-only box never exists.
// After OK the accessors describe the chosen file; after Cancel they describe the initial
// name (for "*.txt": path "*.txt", name "*", extension "txt"; with no initial name, all empty).
#pragma once

#include <string>

class CWnd;

constexpr unsigned OFN_OVERWRITEPROMPT = 0x0002;
constexpr unsigned OFN_HIDEREADONLY = 0x0004;
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;

class CFileDialog {
  public:
    CFileDialog(bool open_file_dialog, const char* default_ext = nullptr,
                const char* file_name = nullptr,
                unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const char* filter = nullptr, CWnd* parent = nullptr);

    // The caption; "Open" or "Save As" unless set.
    void SetTitle(const std::string& title) { title_ = title; }

    // Runs the dialog; IDOK or IDCANCEL.
    int DoModal();

    // The full path.
    std::string GetPathName() const { return path_; }
    // The name without directory and, when it has one, without the dot and the extension.
    std::string GetFileName() const;
    // The extension without the dot; empty when there is none.
    std::string GetFileExt() const;

  private:
    bool open_;
    std::string default_ext_;
    std::string initial_name_;
    unsigned flags_;
    std::string filter_;
    CWnd* parent_;
    std::string title_;
    std::string path_;  // The chosen path, or the initial name after Cancel.
};
