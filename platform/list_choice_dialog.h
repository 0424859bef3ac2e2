// A modal list to choose one item from, such as the record of a sequence file that a window
// shows: a caption, a label above the list, the items, the first one selected. OK (or a double
// click, or Enter) chooses the selected item, Cancel none. It belongs to the main window.
#pragma once

#include <string>
#include <vector>

// The row chosen (0 for the first item), or -1 on Cancel.
int AfxChooseFromList(const std::string& caption, const std::string& label,
                      const std::vector<std::string>& items);
