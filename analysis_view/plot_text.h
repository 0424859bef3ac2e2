// Lines and labels of the walk analyses' pictures, drawn through the device context. No Qt.
#pragma once

#include <string>

#include "drawing/dc.h"

namespace plot {

// A line from (x0, y0) to (x1, y1) with the pen selected.
void Line(CDC& dc, int x0, int y0, int x1, int y1);

// `text` at (x, y) in Arial of `height` units, turned by `escapement` tenths of a degree.
void Text(CDC& dc, int x, int y, const std::string& text, int height = 14, int escapement = 0);

// The width `text` takes at `height`: about 9/16 of the height a character.
int TextWidth(const std::string& text, int height = 14);

}  // namespace plot
