// The texts a sequence picture puts into status panes 2 and 3 of the main window. Renderers
// return them instead of touching the status bar, so that the window, the command line and
// the tests draw through the same code and only the window writes the panes.
#pragma once

#include <string>

struct StatusPanes {
    std::string pane2;  // Parameters of the picture: word length, or the base directions.
    std::string pane3;  // Block size of the graph; empty for the table.
    friend bool operator==(const StatusPanes&, const StatusPanes&) = default;
};
