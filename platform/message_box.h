// Message boxes: a text, a caption (the application's title, "Quorvel for Windows", unless one
// is given), an icon and a set of buttons, shown modally. Texts are UTF-8.
#pragma once

#include <string_view>

class QWidget;

// Buttons.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
// Icons; none of them means no icon.
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

// Shows a message box over the application's active window, captioned with the application's
// title. Returns IDOK, IDCANCEL, IDYES or IDNO (platform/resource_ids.h); closing the box
// counts as Cancel where there is one, else as OK (No for Yes/No).
//
// A box belongs to the dialog it is asked from, or else to the main window (it shows the
// application's icon, stays above its owner and has no task bar entry of its own), is modal,
// and is wide enough for its whole caption.
int AfxMessageBox(std::string_view text, unsigned type = MB_OK);

// The same over `parent`'s window with `caption` (null: the application's title).
int ShowMessageBox(QWidget* parent, std::string_view text, const char* caption, unsigned type);
