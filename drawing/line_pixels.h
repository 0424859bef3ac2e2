// The pixels a one-unit line lights, shared by every surface so that screen, picture files
// and the recorder agree. As on the platform the pictures were drawn for, a line lights the
// pixels from its start point up to, but not including, its end point, in whichever of the
// eight directions it runs: so a polyline lights each joint once, and a line of no length
// lights nothing. Between its ends the line follows the Bresenham steps from its start.
#pragma once

#include <vector>

#include "geometry/size.h"

// The lit pixels of the line from (x0, y0) to (x1, y1), in drawing order from the start.
std::vector<CPoint> LinePixels(int x0, int y0, int x1, int y1);

// A run of lit pixels in one row or one column: `length` pixels from (x, y) rightward when
// `horizontal`, else downward.
struct PixelRun {
    int x = 0;
    int y = 0;
    int length = 1;
    bool horizontal = true;
    friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

// The same pixels as LinePixels, joined into as few row or column runs as the line's slope
// allows; surfaces fill these as rectangles, so that no stroke falls between two pixels.
std::vector<PixelRun> LineRuns(int x0, int y0, int x1, int y1);
