#include "platform/page_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The paper sizes offered, the printer's own first when it is none of them.
const QPageSize::PageSizeId kPaperSizes[] = {
    QPageSize::A4, QPageSize::Letter, QPageSize::Legal,    QPageSize::A3,
    QPageSize::A5, QPageSize::B5,     QPageSize::Executive};

}  // namespace

PageSetupDialog::PageSetupDialog(QPrinter* printer, QWidget* parent)
    : QDialog(parent),
      printer_(printer),
      paper_(new QComboBox),
      portrait_(new QRadioButton(tr("&Portrait"))),
      landscape_(new QRadioButton(tr("&Landscape"))) {
    setObjectName("AfxPrintSetupDialog");
    setWindowTitle(tr("Print Setup"));
    setModal(true);

    const QPageSize current = printer_->pageLayout().pageSize();
    for (const QPageSize::PageSizeId id : kPaperSizes)
        paper_->addItem(QPageSize::name(id), static_cast<int>(id));
    int at = paper_->findData(static_cast<int>(current.id()));
    if (at < 0) {
        paper_->insertItem(0, current.name(), static_cast<int>(current.id()));
        at = 0;
    }
    paper_->setCurrentIndex(at);
    (printer_->pageLayout().orientation() == QPageLayout::Landscape ? landscape_ : portrait_)
        ->setChecked(true);

    const QString destination = printer_->outputFileName().isEmpty()
                                    ? tr("PDF file")
                                    : tr("PDF file %1").arg(printer_->outputFileName());
    auto* form = new QFormLayout;
    form->addRow(
        tr("Printer:"),
        new QLabel(printer_->printerName().isEmpty() ? destination : printer_->printerName()));
    form->addRow(tr("Paper &size:"), paper_);
    auto* orientation = new QGroupBox(tr("Orientation"));
    auto* orientation_layout = new QVBoxLayout(orientation);
    orientation_layout->addWidget(portrait_);
    orientation_layout->addWidget(landscape_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(orientation);
    layout->addWidget(buttons);
}

void PageSetupDialog::accept() {
    printer_->setPageSize(
        QPageSize(static_cast<QPageSize::PageSizeId>(paper_->currentData().toInt())));
    printer_->setPageOrientation(landscape_->isChecked() ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait);
    QDialog::accept();
}
