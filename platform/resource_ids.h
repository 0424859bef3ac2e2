// Command and resource identifiers shared by the framework layer, the views and the
// application. The numbers are part of the program's interface: menus, accelerators, the
// toolbar and the command maps all speak in them. No Qt.
#pragma once

// Resources of the application.
constexpr unsigned IDR_MAINFRAME = 2;  // main frame: menu 2, accelerators 2, icon 2, toolbar 2
constexpr unsigned IDR_DNATYPE = 3;    // sequence template: menu 3, icon 3, document string 3
constexpr unsigned IDR_TXTTYPE = 4;    // text template: menu 4, icon 4, document string 4

// The program's own commands (handled by the views).
constexpr unsigned ID_FOPEN = 32768;
constexpr unsigned ID_DRAW_TABLE = 32769;
constexpr unsigned ID_DRAW_GRAPH = 32770;
constexpr unsigned ID_ZOOM_ZOOMIN = 32773;
constexpr unsigned ID_COMMAND_LENGTH = 32775;
constexpr unsigned ID_COMMAND_AGCT = 32776;

// The framework's commands.
constexpr unsigned ID_FILE_NEW = 57600;
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_FILE_CLOSE = 57602;
constexpr unsigned ID_FILE_SAVE = 57603;
constexpr unsigned ID_FILE_SAVE_AS = 57604;
constexpr unsigned ID_FILE_PRINT_SETUP = 57606;
constexpr unsigned ID_FILE_PRINT = 57607;
constexpr unsigned ID_FILE_PRINT_PREVIEW = 57608;
constexpr unsigned ID_FILE_MRU_FILE1 = 57616;  // recent files 1 to 4: 57616 to 57619
constexpr unsigned ID_FILE_MRU_FILE4 = 57619;
constexpr unsigned ID_EDIT_COPY = 57634;
constexpr unsigned ID_EDIT_CUT = 57635;
constexpr unsigned ID_EDIT_PASTE = 57637;
constexpr unsigned ID_EDIT_UNDO = 57643;
constexpr unsigned ID_WINDOW_NEW = 57648;
constexpr unsigned ID_WINDOW_ARRANGE = 57649;
constexpr unsigned ID_WINDOW_CASCADE = 57650;
constexpr unsigned ID_WINDOW_TILE_HORZ = 57651;
constexpr unsigned ID_APP_ABOUT = 57664;
constexpr unsigned ID_APP_EXIT = 57665;
constexpr unsigned ID_NEXT_PANE = 57680;
constexpr unsigned ID_PREV_PANE = 57681;
constexpr unsigned ID_VIEW_TOOLBAR = 59392;
constexpr unsigned ID_VIEW_STATUS_BAR = 59393;

// Child-window identifiers of the main frame.
constexpr unsigned AFX_IDW_TOOLBAR = 59392;
constexpr unsigned IDW_STATUS_BAR = 50000;

// Dialog control identifiers of the standard buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
