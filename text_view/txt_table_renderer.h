// The text word table: a title line and one ruled row per ranked word (rank, word, count),
// at most 140 rows. Draws only through the device context, so screen, printer and picture
// files get the same table; no Qt.
#pragma once

#include "geometry/size.h"

class CDC;
class CTxtDoc;

// Draws the table of `doc`'s ranked list on `dc`, changing nothing in the document. The
// layout follows the metrics of the font selected in `dc` when it is called; the table
// selects no font of its own.
void DrawTxtTable(CDC& dc, const CTxtDoc& doc);

// The table's picture extent, 500 x 3000 units: the view's scroll range, the printed page's
// picture and the size of an exported picture.
CSize TxtTableExtent();
