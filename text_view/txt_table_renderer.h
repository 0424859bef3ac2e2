// The text word table: a title line and one ruled row per ranked word (rank, word, count),
// at most 140 rows. Draws only through the device context, so screen, printer and picture
// files get the same table; no Qt.
#pragma once

#include <vector>

#include "geometry/size.h"

class CDC;
class CTxtDoc;
struct TEXTMETRIC;

// Draws the table of `doc`'s ranked list on `dc`, changing nothing in the document. The
// layout follows the metrics of the font selected in `dc` when it is called; the table
// selects no font of its own.
void DrawTxtTable(CDC& dc, const CTxtDoc& doc);

// The table's picture extent, 500 x 3000 units: the view's scroll range, the printed page's
// picture and the size of an exported picture.
CSize TxtTableExtent();

// A horizontal band of the table's picture, from `top` to just above `bottom`.
struct TableBand {
    int top = 0;
    int bottom = 0;
    friend bool operator==(const TableBand&, const TableBand&) = default;
};

// The bands that pages `page_height` units high show of the table drawn in a font of
// `metrics`, one per page, each cut between two rows, never through one: the first starts at
// the top of the picture (title and first rows, as a single page shows them), each further
// one with the first row the page before could not hold whole. A table that fits on one page
// is one page-high band.
std::vector<TableBand> TxtTablePageBands(const TEXTMETRIC& metrics, const CTxtDoc& doc,
                                         int page_height);
