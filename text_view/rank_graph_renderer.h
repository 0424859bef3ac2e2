// The rank-frequency graph: ranks 1 to 1000 against counts 10 to 10000 on fixed log-log
// scales, with a dotted grid, numbered decades, two axis titles, a circle for each of the
// first ranks whose count is at least 10 (below rank 300), and the words of a few chosen
// ranks. Draws only through the device context; no Qt.
#pragma once

class CDC;
class CTxtDoc;

// Draws the graph of `doc`'s ranked list on `dc` and sets doc.m_sizeDoc to 800 x 400, the
// extent the caller gives its scroll range. The count numbers are right-aligned by the
// average character width of the font selected in `dc` when it is called.
void DrawRankGraph(CDC& dc, CTxtDoc& doc);

// Horizontal position of rank `rank` (>= 1): 230 units a decade from x = 60.
int RankGraphX(int rank);
// Vertical position of count `count` (>= 1): 110 units a decade, count 10 at y = 355.
int RankGraphY(int count);
