// The --picture FILE option of the table and walk commands: the picture the sequence window
// shows, drawn by the window's own renderer into a PNG, SVG or PDF file chosen by the
// extension (in any case), without a display. The picture covers the window's scrollable
// extent: 500 x 3000 units for the table, 800 x 400 for the graph, one unit a pixel.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "geometry/size.h"
#include "sequence_view/status_panes.h"

class CDC;
class CDnaDoc;

namespace cli {

// The --picture option's file, if one was given. When its extension names no picture type
// that can be written, or it is one of the `inputs` (the same file through any link or
// path), returns nothing and sets `error` to say why.
std::optional<std::string> PictureOption(const ParsedArgs& parsed,
                                         const std::vector<std::string>& inputs,
                                         std::string& error);

// Draws once with `render` into the file at `path`, a picture of `extent`. Returns kExitOk,
// or writes why the file could not be written (or why no picture can be drawn at all: the
// picture writer cannot be had) to `err` and returns kExitUnreadable; the file is then left
// as it was.
int WriteRenderedPicture(const std::string& path, const std::function<void(CDC&)>& render,
                         CSize extent, std::ostream& err);

// Draws `doc` with `render` into the file at `path`, a picture of `extent` (the renderer's
// own extent). Returns kExitOk, or writes why the file could not be written to `err` and
// returns kExitUnreadable; the file is then left as it was.
int WritePicture(const std::string& path, const CDnaDoc& doc,
                 StatusPanes (*render)(CDC&, const CDnaDoc&), CSize extent, std::ostream& err);

}  // namespace cli
