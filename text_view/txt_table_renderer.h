// The text word table: a title line and one ruled row per ranked word (rank, word, count),
// at most 140 rows. Draws only through the device context, so screen, printer and picture
// files get the same table; no Qt.
#pragma once

class CDC;
class CTxtDoc;

// Draws the table of `doc`'s ranked list on `dc` and sets doc.m_sizeDoc to 500 x 3000, the
// extent the caller gives its scroll range. The layout follows the metrics of the font
// selected in `dc` when it is called; the table selects no font of its own.
void DrawTxtTable(CDC& dc, CTxtDoc& doc);
