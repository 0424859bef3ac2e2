// The page set-up of a printer that the platform's own page dialog cannot serve (a PDF or
// other file printer, the only kind where no print system is installed): the paper size and
// the orientation, applied to the printer when the user confirms.
#pragma once

#include <QDialog>

class QComboBox;
class QPrinter;
class QRadioButton;

class PageSetupDialog : public QDialog {
  public:
    PageSetupDialog(QPrinter* printer, QWidget* parent);

    // Applies the choices to the printer on OK.
    void accept() override;

    QComboBox* PaperSizes() const { return paper_; }
    QRadioButton* Portrait() const { return portrait_; }
    QRadioButton* Landscape() const { return landscape_; }

  private:
    QPrinter* printer_;
    QComboBox* paper_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
};
