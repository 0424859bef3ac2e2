// A dialog template: caption, placement and controls in dialog units, as a dialog resource
// describes them. The framework turns dialog units into pixels with the dialog font's
// metrics: a horizontal unit is a quarter of the font's average character width, a vertical
// unit an eighth of its height. Controls are created in template order, which is also the tab
// order. No Qt.
#pragma once

#include <string>
#include <vector>

enum class DialogControlKind {
    kDefPushButton,  // The button that Enter presses.
    kPushButton,
    kEdit,          // A bordered one-line field that scrolls horizontally as one types.
    kStatic,        // Left-aligned text.
    kAutoCheckBox,  // A check box that toggles itself when clicked.
    kIcon,          // The icon resource `icon` of the resource set.
};

struct DialogControl {
    DialogControlKind kind = DialogControlKind::kStatic;
    int id = 0;  // -1 or 0 for controls nobody addresses.
    std::string text;
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned icon = 0;
};

struct DialogTemplate {
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;
    int point_size = 8;
    std::string face = "MS Sans Serif";
    std::vector<DialogControl> controls;
};
