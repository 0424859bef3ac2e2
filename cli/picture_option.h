// The --picture FILE option of the table and walk commands: the picture the sequence window
// shows, drawn by the window's own renderer into a PNG, SVG or PDF file chosen by the
// extension (in any case), without a display. The picture covers the window's scrollable
// extent: 500 x 3000 units for the table, 800 x 400 for the graph, one unit a pixel.
#pragma once

#include <ostream>
#include <string>

#include "sequence_view/status_panes.h"

class CDC;
class CDnaDoc;

namespace cli {

// Empty when the extension of `path` names a picture type that can be written; otherwise
// the message that says why not.
std::string PictureTypeProblem(const std::string& path);

// Draws `doc` with `render` into the file at `path`. Returns kExitOk, or writes why the file
// could not be written to `err` and returns kExitUnreadable; the file is then left as it was.
int WritePicture(const std::string& path, CDnaDoc& doc, StatusPanes (*render)(CDC&, CDnaDoc&),
                 std::ostream& err);

}  // namespace cli
