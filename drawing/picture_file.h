// Writes a picture drawn through a device context to a file: PNG, SVG or PDF, chosen by the
// file's extension (any case). Works without a display: when the program has no graphical
// application object yet, one is made (on the "offscreen" platform unless QT_QPA_PLATFORM
// says otherwise) and kept until the program ends.
#pragma once

#include <functional>
#include <string>

#include "drawing/dc.h"
#include "geometry/size.h"

// Draws the picture of the given size in logical units on a white page and writes it to
// path: PNG at one pixel per unit; SVG at one user unit per unit; PDF as one page of the
// picture's size (rounded to whole points) at one unit per 1/96 inch. The file is written
// whole through ReplaceFile (drawing/replace_file.h). Returns false with a message naming the
// path in *error (when error is not null): "cannot write picture PATH: REASON" for an unknown
// extension, an empty size or a file that cannot be made, "write error: PATH: REASON" when its
// bytes could not be written. The file at path is then left as it was, as it is when draw
// throws (the exception passes on).
bool WritePictureFile(const std::string& path, CSize size, const std::function<void(CDC&)>& draw,
                      std::string* error);
