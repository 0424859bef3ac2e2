// The --picture FILE [--view table|graph] option of the words command: the text window's
// table or rank-frequency graph, drawn by the window's own renderer into a PNG, SVG or PDF
// file chosen by the extension, without a display. The picture covers the window's
// scrollable extent: 500 x 3000 units for the table, 800 x 400 for the graph.
#pragma once

#include <optional>
#include <ostream>
#include <string>

class CTxtDoc;

namespace cli {

enum class TxtPicture { kTable, kGraph };

// "table" or "graph".
std::optional<TxtPicture> ParseTxtPicture(const std::string& text);

// Draws `doc` as `picture` into the file at `path`. Returns kExitOk, or writes why the file
// could not be written to `err` and returns kExitUnreadable; the file is then left as it was.
int WriteTxtPicture(const std::string& path, const CTxtDoc& doc, TxtPicture picture,
                    std::ostream& err);

}  // namespace cli
