// The framework's New dialog: lists the document types by their type names, in the order the
// templates were registered, the first one selected. OK (or a double click) picks the
// selected type, Cancel none.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

class CMultiDocTemplate;
class QListWidget;

class NewTypeDialog : public QDialog {
  public:
    NewTypeDialog(const std::vector<std::unique_ptr<CMultiDocTemplate>>& templates,
                  QWidget* parent);

    // Runs the dialog; the chosen template, or null on Cancel.
    CMultiDocTemplate* Choose();

  private:
    const std::vector<std::unique_ptr<CMultiDocTemplate>>& templates_;
    QListWidget* list_;
};
