// The file dialog: default extension, stem and extension accessors, filters, Cancel.
#include "platform/file_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include "platform/resource_ids.h"
#include "tests/support/modal_answers.h"

namespace {

// One typed name with its expected parts. A null default_ext means that no extension is supplied,
// and the expected extension is then empty.
struct TypedName {
    const char* typed;
    const char* default_ext;
    const char* file_name;  // Expected stem.
    const char* extension;
};

class FileDialogNames : public testing::TestWithParam<TypedName> {};

TEST_P(FileDialogNames, StemPathAndExtensionOfWhatWasTyped) {
    ModalAnswers answers;
    QTemporaryDir folder;
    const std::string typed = folder.filePath(GetParam().typed).toStdString();
    answers.AnswerFileDialog(typed);
    CFileDialog dialog(true, GetParam().default_ext, nullptr,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Dna File (*.dna) | *.dna|| ");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFileName(), GetParam().file_name);
    EXPECT_EQ(dialog.GetFileExt(), GetParam().extension);
    // The expected path is rebuilt from stem and extension, with a dot only if there is an
    // extension: "seq" with the default "dna" must give seq.dna in the folder.
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(dialog.GetPathName())),
              folder.filePath(QString(GetParam().file_name) + (*GetParam().extension ? "." : "") +
                              GetParam().extension));
}

// The name is split at its last dot, so "notes.tar.txt" has the stem "notes.tar". An extension
// that was typed stays as it is, case included, and gets no second one: "seq.DNA" keeps "DNA".
INSTANTIATE_TEST_SUITE_P(Platform, FileDialogNames,
                         testing::Values(TypedName{"seq", "dna", "seq", "dna"},
                                         TypedName{"seq.DNA", "dna", "seq", "DNA"},
                                         TypedName{"notes.tar.txt", "txt", "notes.tar", "txt"},
                                         TypedName{"plain", nullptr, "plain", ""}),
                         [](const testing::TestParamInfo<TypedName>& info) {
                             // Test names may not contain dots, so "seq.DNA" becomes "seqDNA".
                             std::string name = info.param.typed;
                             std::erase(name, '.');
                             return name;
                         });

TEST(FileDialog, FiltersShowTheirDescriptionsAndTitleDefaultsToOpen) {
    ModalAnswers answers;
    QStringList filters;
    std::string title;
    // Starts with a value other than the expected one, so the check fails if the answer never
    // runs.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    answers.Answer([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        filters = dialog->nameFilters();
        title = dialog->windowTitle().toStdString();
        mode = dialog->fileMode();
        dialog->reject();
    });
    CFileDialog dialog(true, "txt", "*.txt", OFN_FILEMUSTEXIST,
                       "Text File (*.txt) | *.txt|All (*.*)|*.*||ignored|*.x|");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The filter string is read as pairs of description and pattern up to the double bar, which is
    // why the "ignored" pair is absent. Blanks around each part are dropped, and "*.*" becomes
    // "*", so names without a dot match too.
    EXPECT_EQ(filters, (QStringList{"Text File (*.txt) (*.txt)", "All (*.*) (*)"}));
    EXPECT_EQ(title, "Open");
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    // Cancel leaves the initial name in the accessors.
    EXPECT_EQ(dialog.GetPathName(), "*.txt");
    // The initial pattern is split like any name: "*" before the last dot, "txt" after it.
    EXPECT_EQ(dialog.GetFileName(), "*");
    EXPECT_EQ(dialog.GetFileExt(), "txt");
}

TEST(FileDialog, CancelWithoutInitialNameLeavesAllEmpty) {
    ModalAnswers answers;
    answers.CancelFileDialog();
    CFileDialog dialog(true, "dna");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPathName(), "");
    EXPECT_EQ(dialog.GetFileName(), "");
    // The default extension "dna" is applied to a chosen name only; it does not appear after
    // Cancel.
    EXPECT_EQ(dialog.GetFileExt(), "");
}

}  // namespace
