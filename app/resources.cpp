#include "app/resources.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "platform/resource_ids.h"

namespace {

using Item = MenuItemResource;

Item Separator() { return Item{}; }

Item Cmd(const char* text, unsigned id) { return Item{text, id, false, {}}; }

Item Popup(const char* text, std::vector<Item> items) {
    return Item{text, 0, false, std::move(items)};
}

Item Recent() { return Item{"Recent File", ID_FILE_MRU_FILE1, true, {}}; }

Item ViewPopup() {
    return Popup("&View",
                 {Cmd("&Toolbar", ID_VIEW_TOOLBAR), Cmd("&Status Bar", ID_VIEW_STATUS_BAR)});
}

Item WindowPopup() {
    return Popup("&Window",
                 {Cmd("&New Window", ID_WINDOW_NEW), Cmd("&Cascade", ID_WINDOW_CASCADE),
                  Cmd("&Tile", ID_WINDOW_TILE_HORZ), Cmd("&Arrange Icons", ID_WINDOW_ARRANGE)});
}

Item HelpPopup() { return Popup("&Help", {Cmd("&About Quorvel...", ID_APP_ABOUT)}); }

std::vector<Item> MainMenu() {
    return {Popup("&File", {Cmd("&New\tCtrl+N", ID_FILE_NEW), Separator(),
                            Cmd("P&rint Setup...", ID_FILE_PRINT_SETUP), Separator(), Recent(),
                            Separator(), Cmd("E&xit", ID_APP_EXIT)}),
            ViewPopup(), HelpPopup()};
}

std::vector<Item> SequenceMenu() {
    return {Popup("&File", {Cmd("&New\tCtrl+N", ID_FILE_NEW), Cmd("&Open\tCtrl+O", ID_FOPEN),
                            Cmd("&Close", ID_FILE_CLOSE), Separator(),
                            Cmd("&Print...\tCtrl+P", ID_FILE_PRINT),
                            Cmd("Print Pre&view", ID_FILE_PRINT_PREVIEW),
                            Cmd("P&rint Setup...", ID_FILE_PRINT_SETUP), Separator(), Recent(),
                            Separator(), Cmd("E&xit", ID_APP_EXIT)}),
            ViewPopup(),
            WindowPopup(),
            Popup("Command", {Cmd("Length", ID_COMMAND_LENGTH), Cmd("AGCT", ID_COMMAND_AGCT)}),
            Popup("Zoom", {Cmd("zoom-in", ID_ZOOM_ZOOMIN)}),
            HelpPopup()};
}

std::vector<Item> TextMenu() {
    return {Popup("&File", {Cmd("&New\tCtrl+N", ID_FILE_NEW), Cmd("&Open...\tCtrl+O", ID_FOPEN),
                            Cmd("&Close", ID_FILE_CLOSE), Cmd("&Save\tCtrl+S", ID_FILE_SAVE),
                            Cmd("Save &As...", ID_FILE_SAVE_AS), Separator(),
                            Cmd("&Print...\tCtrl+P", ID_FILE_PRINT),
                            Cmd("Print Pre&view", ID_FILE_PRINT_PREVIEW),
                            Cmd("P&rint Setup...", ID_FILE_PRINT_SETUP), Separator(), Recent(),
                            Separator(), Cmd("E&xit", ID_APP_EXIT)}),
            ViewPopup(), WindowPopup(), HelpPopup()};
}

std::vector<AcceleratorResource> MainAccelerators() {
    return {{"Ctrl+N", ID_FILE_NEW},    {"Ctrl+O", ID_FILE_OPEN},   {"Ctrl+S", ID_FILE_SAVE},
            {"Ctrl+P", ID_FILE_PRINT},  {"Ctrl+Z", ID_EDIT_UNDO},   {"Ctrl+X", ID_EDIT_CUT},
            {"Ctrl+C", ID_EDIT_COPY},   {"Ctrl+V", ID_EDIT_PASTE},  {"Alt+Backspace", ID_EDIT_UNDO},
            {"Shift+Del", ID_EDIT_CUT}, {"Ctrl+Ins", ID_EDIT_COPY}, {"Shift+Ins", ID_EDIT_PASTE},
            {"F6", ID_NEXT_PANE},       {"Shift+F6", ID_PREV_PANE}};
}

std::map<unsigned, std::string> StringTable() {
    return {
        {2, "Quorvel  for  Windows"},
        {3, "\nDna\nDNA Document\nDNA Files (*.dna)\n.dna\nDnaFileType\nDNA File Type"},
        {4, "\nTxt\nTXT Document\nTXT Files (*.txt)\n.txt\nTxtFileType\nTXT File Type"},
        {57344, "Quorvel for Windows"},
        {57345, "Ready"},
        // Prompts and indicators: kept with the resources, never shown, since the status bar
        // is a read-out of the views and not a message line.
        {59136, "EXT"},
        {59137, "CAP"},
        {59138, "NUM"},
        {59139, "SCRL"},
        {59140, "OVR"},
        {59141, "REC"},
        {57600, "Create a new document"},
        {57601, "Open an existing document"},
        {57602, "Close the active document"},
        {57603, "Save the active document"},
        {57604, "Save the active document with a new name"},
        {57605, "Change the printing options"},
        {57606, "Change the printer and printing options"},
        {57607, "Print the active document"},
        {57608, "Display full pages"},
        {57664, "Display program information, version number and copyright"},
        {57665, "Quit the application; prompts to save documents"},
        {57616, "Open this document"},
        {57617, "Open this document"},
        {57618, "Open this document"},
        {57619, "Open this document"},
        {57680, "Switch to the next window pane"},
        {57681, "Switch back to the previous window pane"},
        {57648, "Open another window for the active document"},
        {57649, "Arrange icons at the bottom of the window"},
        {57650, "Arrange windows so they overlap"},
        {57651, "Arrange windows as non-overlapping tiles"},
        {57652, "Arrange windows as non-overlapping tiles"},
        {57653, "Split the active window into panes"},
        {57632, "Erase the selection"},
        {57633, "Erase everything"},
        {57634, "Copy the selection and put it on the Clipboard"},
        {57635, "Cut the selection and put it on the Clipboard"},
        {57636, "Find the specified text"},
        {57637, "Insert Clipboard contents"},
        {57640, "Repeat the last action"},
        {57641, "Replace specific text with different text"},
        {57642, "Select the entire document"},
        {57643, "Undo the last action"},
        {57644, "Redo the previously undone action"},
        {59392, "Show or hide the toolbar"},
        {59393, "Show or hide the status bar"},
    };
}

// Colours of the standard 16-colour palette that the pictures use.
const QColor kGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kMagenta(255, 0, 255);
const QColor kDarkMagenta(128, 0, 128);

void DrawNewImage(QPainter& p) {  // A blank page with a folded corner.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 13}, {3, 13}}));
    p.drawPolyline(QPolygon({{10, 1}, {10, 4}, {13, 4}}));
}

void DrawOpenImage(QPainter& p) {  // An open folder.
    p.setPen(Qt::black);
    p.setBrush(kYellow);
    p.drawPolygon(QPolygon({{1, 3}, {5, 3}, {6, 4}, {12, 4}, {12, 12}, {1, 12}}));
    p.setBrush(QColor(128, 128, 0));
    p.drawPolygon(QPolygon({{3, 7}, {15, 7}, {12, 12}, {1, 12}}));
}

void DrawGraphImage(QPainter& p) {  // Two axes with a red and a blue zigzag line.
    p.setPen(Qt::black);
    p.drawLine(2, 1, 2, 13);
    p.drawLine(2, 13, 14, 13);
    p.setPen(kRed);
    p.drawPolyline(QPolygon({{3, 9}, {6, 4}, {9, 8}, {13, 2}}));
    p.setPen(kBlue);
    p.drawPolyline(QPolygon({{3, 12}, {6, 8}, {9, 11}, {13, 6}}));
}

void DrawTableImage(QPainter& p) {  // A grid of red rows and blue columns.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 13, 12);
    p.setPen(kRed);
    for (int y = 4; y < 13; y += 3) p.drawLine(2, y, 13, y);
    p.setPen(kBlue);
    for (int x = 5; x < 14; x += 4) p.drawLine(x, 2, x, 12);
}

void DrawPrintImage(QPainter& p) {  // A printer with a sheet coming out.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(kDarkGrey);
    p.drawRect(1, 6, 13, 5);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 3);
    p.setPen(QColor(0, 255, 0));
    p.drawPoint(12, 8);
}

void DrawAboutImage(QPainter& p) {  // A yellow question mark.
    QFont font("Liberation Sans");
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(1, 1, 16, 15), Qt::AlignCenter, "?");
    p.setPen(kYellow);
    p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, "?");
}

QPixmap ToolbarStrip() {
    // A transparent background: the button face shows around each image.
    QPixmap strip(180, 15);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    void (*const images[])(QPainter&) = {DrawNewImage,   DrawOpenImage,  DrawGraphImage,
                                         DrawTableImage, DrawPrintImage, DrawAboutImage};
    for (int i = 0; i < 6; ++i) {
        painter.save();
        painter.translate(16 * i, 0);
        images[i](painter);
        painter.restore();
    }
    return strip;
}

// Two strands winding around each other, with rungs between them, in a box of `width`.
void DrawHelix(QPainter& p, int left, int width) {
    p.setRenderHint(QPainter::Antialiasing);
    const double centre = left + width / 2.0;
    const double amplitude = width / 2.0 - 1.5;
    QPainterPath strand_a, strand_b;
    for (int y = 1; y <= 31; ++y) {
        const double phase = (y - 1) / 30.0 * 2 * 3.14159265 * 1.5;
        const QPointF a(centre + amplitude * std::sin(phase), y);
        const QPointF b(centre - amplitude * std::sin(phase), y);
        if (y == 1) {
            strand_a.moveTo(a);
            strand_b.moveTo(b);
        } else {
            strand_a.lineTo(a);
            strand_b.lineTo(b);
        }
        if (y % 4 == 3) {
            p.setPen(QPen(kDarkGrey, 1));
            p.drawLine(a, b);
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kMagenta, 2.2));
    p.drawPath(strand_a);
    p.setPen(QPen(kDarkMagenta, 2.2));
    p.drawPath(strand_b);
}

QPixmap MainIcon() {  // The helix with lettering beside it.
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    DrawHelix(p, 0, 14);
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kDarkMagenta);
    p.drawText(QRect(14, 2, 18, 14), Qt::AlignCenter, "Q");
    p.setPen(kBlue);
    p.drawText(QRect(14, 16, 18, 14), Qt::AlignCenter, "wd");
    return icon;
}

QPixmap SequenceIcon() {  // The helix alone.
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    DrawHelix(p, 7, 18);
    return icon;
}

QPixmap TextIcon() {  // A page with lines of text.
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{5, 1}, {21, 1}, {27, 7}, {27, 30}, {5, 30}}));
    p.drawPolyline(QPolygon({{21, 1}, {21, 7}, {27, 7}}));
    p.setPen(kBlue);
    const int lengths[] = {12, 17, 15, 17, 10, 16, 13};
    for (int i = 0; i < 7; ++i) p.drawLine(8, 10 + 3 * i, 8 + lengths[i], 10 + 3 * i);
    return icon;
}

ResourceSet Build() {
    ResourceSet resources;
    resources.strings = StringTable();
    resources.menus = {
        {IDR_MAINFRAME, MainMenu()}, {IDR_DNATYPE, SequenceMenu()}, {IDR_TXTTYPE, TextMenu()}};
    resources.accelerators = {{IDR_MAINFRAME, MainAccelerators()}};
    resources.icons = {{IDR_MAINFRAME, QIcon(MainIcon())},
                       {IDR_DNATYPE, QIcon(SequenceIcon())},
                       {IDR_TXTTYPE, QIcon(TextIcon())}};
    resources.toolbar_bitmaps = {{IDR_MAINFRAME, ToolbarStrip()}};
    return resources;
}

}  // namespace

const ResourceSet& QuorvelResources() {
    static const ResourceSet resources = Build();
    return resources;
}
