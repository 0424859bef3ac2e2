#include "platform/new_type_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/doc_template.h"

NewTypeDialog::NewTypeDialog(const std::vector<std::unique_ptr<CMultiDocTemplate>>& templates,
                             QWidget* parent)
    : QDialog(parent), templates_(templates), list_(new QListWidget(this)) {
    setObjectName("AfxNewTypeDialog");
    setWindowTitle("New");
    for (const auto& doc_template : templates_)
        list_->addItem(
            QString::fromStdString(doc_template->GetDocString(CMultiDocTemplate::fileNewName)));
    list_->setCurrentRow(0);
    list_->setFixedHeight(list_->sizeHintForRow(0) * 4 + 2 * list_->frameWidth());
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout;
    auto* label = new QLabel("&New", this);
    label->setBuddy(list_);
    column->addWidget(label);
    column->addWidget(list_);
    auto* row = new QHBoxLayout(this);
    row->addLayout(column);
    row->addWidget(buttons);
}

CMultiDocTemplate* NewTypeDialog::Choose() {
    if (exec() != QDialog::Accepted || list_->currentRow() < 0) return nullptr;
    return templates_[static_cast<std::size_t>(list_->currentRow())].get();
}
