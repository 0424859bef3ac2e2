// The application's resource set as the framework layer reads it: string table, menus,
// accelerator tables, icons and toolbar bitmaps, each under its resource identifier. The
// application fills one ResourceSet at start-up and installs it; the framework loads menus,
// titles, document strings and pictures from it by identifier.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <map>
#include <string>
#include <vector>

// One item of a menu: a command item (text, command id), a separator (empty text, id 0) or
// a popup (text and items). "&" marks the mnemonic; "\t" separates the shortcut text, which is
// only shown: keys are bound by the accelerator table.
struct MenuItemResource {
    std::string text;
    unsigned id = 0;
    bool grayed = false;
    std::vector<MenuItemResource> popup;

    bool IsSeparator() const { return text.empty() && id == 0 && popup.empty(); }
    bool IsPopup() const { return !popup.empty(); }
};

// One entry of an accelerator table: a key in Qt's portable text form ("Ctrl+N",
// "Shift+Insert") and the command it sends.
struct AcceleratorResource {
    std::string key;
    unsigned id = 0;
};

class ResourceSet {
  public:
    std::map<unsigned, std::string> strings;
    std::map<unsigned, std::vector<MenuItemResource>> menus;  // The popups of a menu bar.
    std::map<unsigned, std::vector<AcceleratorResource>> accelerators;
    std::map<unsigned, QIcon> icons;
    std::map<unsigned, QPixmap> toolbar_bitmaps;

    // Empty string, menu, table, icon or pixmap when the identifier has none.
    std::string String(unsigned id) const;
    const std::vector<MenuItemResource>* Menu(unsigned id) const;
    std::vector<AcceleratorResource> Accelerators(unsigned id) const;
    QIcon Icon(unsigned id) const;
    QPixmap ToolbarBitmap(unsigned id) const;
};

// The installed resource set (an empty one until the application installs its own). The set
// must outlive its use.
const ResourceSet& AfxGetResources();
void AfxSetResources(const ResourceSet* resources);

// String `id` of the installed set; empty when there is none.
std::string AfxLoadString(unsigned id);
