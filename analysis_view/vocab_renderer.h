// The picture of a vocabulary: on the left the rank-frequency points on log-log scales with
// the fitted Zipf line and its exponent s in the legend, the most frequent words written
// beside their points in their own script; on the right the Heaps curve (types against
// tokens, log-log) with its fitted line. Draws only through the device context; no Qt.
#pragma once

#include <string>

#include "geometry/size.h"

class CDC;

namespace analysis {
struct VocabResult;
}

// The picture's size in logical units.
CSize VocabPictureSize();

// Draws `result` on `dc`, titled `title` (the file's name).
void DrawVocabPicture(CDC& dc, const analysis::VocabResult& result, const std::string& title);
