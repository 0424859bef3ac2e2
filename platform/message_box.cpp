#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/resource_ids.h"
#include "platform/win_app.h"

namespace {

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & 0xf0) {
        case MB_ICONSTOP:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

int ShowMessageBox(QWidget* parent, std::string_view text, const char* caption, unsigned type) {
    const QString title = caption ? QString::fromUtf8(caption) : AfxGetAppTitle();
    QMessageBox box(IconOf(type), title,
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::NoButton, parent);
    box.setObjectName("AfxMessageBox");
    if (CWinApp* app = AfxGetApp()) app->ApplyDialogColors(&box);
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (type & 0x0f) {
        case MB_OKCANCEL:
            choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNOCANCEL:
            choices = {{QMessageBox::Yes, IDYES},
                       {QMessageBox::No, IDNO},
                       {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO:
            choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
            break;
        default:
            choices = {{QMessageBox::Ok, IDOK}};
            break;
    }
    for (const Choice& choice : choices) box.addButton(choice.button);
    box.setDefaultButton(choices.front().button);
    box.setEscapeButton(choices.back().button);
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Choice& choice : choices) {
        if (choice.button == clicked) return choice.result;
    }
    return choices.back().result;
}

int AfxMessageBox(std::string_view text, unsigned type) {
    return ShowMessageBox(QApplication::activeWindow(), text, nullptr, type);
}
