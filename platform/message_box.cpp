#include "platform/message_box.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <vector>

#include "platform/resource_ids.h"
#include "platform/win_app.h"
#include "platform/wnd.h"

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

// The window a box belongs to: the dialog the request came from, or else the main window, so
// that a box never stands alone in the task bar or falls behind the window it is about.
QWidget* OwnerFor(QWidget* requested) {
    QWidget* window = requested != nullptr ? requested->window() : nullptr;
    if (window != nullptr && qobject_cast<QDialog*>(window) != nullptr) return window;
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd != nullptr)
        return app->m_pMainWnd->Widget();
    return window;
}

// Makes the box at least as wide as its caption needs in a title bar beside the window's
// icon and buttons, so that the caption is never cut.
void FitCaption(QMessageBox& box) {
    QFont title_font = box.font();
    title_font.setBold(true);  // Title bars often show the caption in bold.
    const int buttons = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int width = QFontMetrics(title_font).horizontalAdvance(box.windowTitle()) + 5 * buttons;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

}  // namespace

int ShowMessageBox(QWidget* parent, std::string_view text, const char* caption, unsigned type) {
    const QString title = caption ? QString::fromUtf8(caption) : AfxGetAppTitle();
    QMessageBox box(IconOf(type), title,
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::NoButton, OwnerFor(parent));
    box.setObjectName("AfxMessageBox");
    box.setWindowModality(Qt::ApplicationModal);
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
    FitCaption(box);
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Choice& choice : choices) {
        if (choice.button == clicked) return choice.result;
    }
    return choices.back().result;
}

int AfxMessageBox(std::string_view text, unsigned type) {
    QWidget* from = QApplication::activeModalWidget();
    if (from == nullptr) from = QApplication::activeWindow();
    return ShowMessageBox(from, text, nullptr, type);
}
