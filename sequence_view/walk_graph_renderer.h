// Draws the walk profile of a sequence document as a fixed-size line graph on a device
// context: frame, axis titles, labels with absolute levels, and one point per block. No Qt;
// the window's paint, the command line's picture export and the tests call this one function.
#pragma once

#include "geometry/size.h"
#include "sequence_view/status_panes.h"

class CDC;
class CDnaDoc;

// Draws entries 0 to max_array - 1 of step between the levels base - max_step and
// base + max_step; changes nothing in the document. A profile whose entries are all 0
// (max_step 0) lies flat on the middle line. Returns the status panes of the graph (the base
// directions, "Scale:%d"). Requires a computed walk.
StatusPanes DrawWalkGraph(CDC& dc, const CDnaDoc& doc);

// The graph's fixed picture extent, 800 x 400 units: the view's scroll range and the size of
// an exported picture.
CSize WalkGraphExtent();
