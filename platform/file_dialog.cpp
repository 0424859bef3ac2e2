#include "platform/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "platform/resource_ids.h"
#include "platform/win_app.h"
#include "platform/wnd.h"

namespace {

// "Dna File (*.dna) | *.dna||" becomes the Qt filter "Dna File (*.dna) (*.dna)"; the dialog
// hides the trailing pattern part, so the user sees the description alone.
QStringList QtFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        if (description.isEmpty()) break;
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString clean = pattern.trimmed();
            // "*.*" means every file, also those without a dot.
            patterns << (clean == "*.*" ? QStringLiteral("*") : clean);
        }
        filters << description + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

}  // namespace

CFileDialog::CFileDialog(bool open_file_dialog, const char* default_ext, const char* file_name,
                         unsigned flags, const char* filter, CWnd* parent)
    : open_(open_file_dialog),
      default_ext_(default_ext ? default_ext : ""),
      initial_name_(file_name ? file_name : ""),
      flags_(flags),
      filter_(filter ? filter : ""),
      parent_(parent),
      title_(open_file_dialog ? "Open" : "Save As") {}

int CFileDialog::DoModal() {
    // Owned by the window it was asked from, else by the main window, never standing alone.
    QWidget* owner = parent_ ? parent_->Widget() : nullptr;
    if (owner == nullptr && AfxGetApp() != nullptr && AfxGetApp()->m_pMainWnd != nullptr)
        owner = AfxGetApp()->m_pMainWnd->Widget();
    if (owner == nullptr) owner = QApplication::activeWindow();
    QFileDialog dialog(owner, QString::fromStdString(title_));
    dialog.setObjectName("AfxFileDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(open_ ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode((flags_ & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
    if (!open_ && !(flags_ & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QString::fromStdString(default_ext_));
    const QStringList filters = QtFilters(filter_);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!initial_name_.empty()) dialog.selectFile(QString::fromStdString(initial_name_));

    path_ = initial_name_;
    const int result = dialog.exec();
    // What the dialog covered is painted before the caller reads the file it chose.
    AfxRepaintBeneath(dialog.frameGeometry());
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
    path_ = dialog.selectedFiles().front().toStdString();
    return IDOK;
}

std::string CFileDialog::GetFileName() const {
    const QString name = QFileInfo(QString::fromStdString(path_)).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return (dot < 0 ? name : name.left(dot)).toStdString();
}

std::string CFileDialog::GetFileExt() const {
    const QString name = QFileInfo(QString::fromStdString(path_)).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? std::string() : name.mid(dot + 1).toStdString();
}
