#include "platform/list_choice_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/win_app.h"
#include "platform/wnd.h"

int AfxChooseFromList(const std::string& caption, const std::string& label,
                      const std::vector<std::string>& items) {
    QWidget* owner = nullptr;
    if (AfxGetApp() != nullptr && AfxGetApp()->m_pMainWnd != nullptr)
        owner = AfxGetApp()->m_pMainWnd->Widget();
    if (owner == nullptr) owner = QApplication::activeWindow();
    QDialog dialog(owner);
    dialog.setObjectName("AfxListChoiceDialog");
    dialog.setWindowTitle(QString::fromStdString(caption));
    auto* list = new QListWidget(&dialog);
    for (const std::string& item : items) list->addItem(QString::fromStdString(item));
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         Qt::Horizontal, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* column = new QVBoxLayout(&dialog);
    auto* text = new QLabel(QString::fromStdString(label), &dialog);
    text->setBuddy(list);
    column->addWidget(text);
    column->addWidget(list);
    column->addWidget(buttons);
    const int result = dialog.exec();
    // What the dialog covered is painted before the caller goes on.
    AfxRepaintBeneath(dialog.frameGeometry());
    if (result != QDialog::Accepted) return -1;
    return list->currentRow();
}
