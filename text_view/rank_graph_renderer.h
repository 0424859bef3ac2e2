// The rank-frequency graph: ranks 1 to 1000 against counts 10 to 10000 on fixed log-log
// scales, with a dotted grid, numbered decades, two axis titles, a circle for each of the
// first ranks whose count is at least 10 (below rank 300), and the words of a few chosen
// ranks. Draws only through the device context; no Qt.
#pragma once

#include "geometry/size.h"

class CDC;
class CTxtDoc;

// Draws the graph of `doc`'s ranked list on `dc`, changing nothing in the document. The
// count numbers are right-aligned by the average character width of the font selected in
// `dc` when it is called.
void DrawRankGraph(CDC& dc, const CTxtDoc& doc);

// The graph's fixed picture extent, 800 x 400 units: the view's scroll range and the size of
// an exported picture.
CSize RankGraphExtent();

// Horizontal position of rank `rank` (>= 1): 230 units a decade from x = 60.
int RankGraphX(int rank);
// Vertical position of count `count` (>= 1): 110 units a decade, count 10 at y = 355.
int RankGraphY(int count);
