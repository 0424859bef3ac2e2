// Draws the walk profile of a sequence document as a fixed-size line graph on a device
// context: frame, axis titles, labels with absolute levels, and one point per block. No Qt;
// the window's paint, the command line's picture export and the tests call this one function.
#pragma once

#include "sequence_view/status_panes.h"

class CDC;
class CDnaDoc;

// Draws entries 0 to max_array - 1 of step between the levels base - max_step and
// base + max_step, and sets the document's scroll extent m_sizeDoc to 800 x 400. A profile
// whose entries are all 0 (max_step 0) lies flat on the middle line. Returns the status panes
// of the graph (the base directions, "Scale:%d"). Requires a computed walk.
StatusPanes DrawWalkGraph(CDC& dc, CDnaDoc& doc);
