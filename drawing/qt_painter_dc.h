// A device context that paints with a caller's QPainter: on a widget (with the view's scroll
// translation already set on the painter), on an image, on a printer or on a vector file.
//
// One logical unit is one device pixel of the painter. Shapes are not antialiased, so that a
// 1-pixel line lights exact pixels:
// - a line lights the pixels from its start point up to, but not including, its end point, in
//   every direction (drawing/line_pixels.h: a line from (5,10) to (50,10) lights x = 5..49,
//   one from (50,10) to (5,10) x = 50..6), so a polyline lights each joint once; a line of
//   no length lights nothing. Lines are filled as whole-pixel rectangles, so vector files
//   (SVG, PDF) show them as crisp as the raster picture;
// - PS_DOT lights every other pixel, starting with the first;
// - an ellipse is outlined in the pen and filled white inside the box [left,right)×[top,bottom);
// - text is black on an opaque white box, its top-left corner at (x,y); a font's escapement
//   turns it counter-clockwise around (x,y), so at 900 it reads upward from (x,y) with the
//   top of the letters toward smaller x.
// A font's positive height is the height of its character cell, scaled to the em as the
// platform the pictures were drawn for does (cells 16, 13, 12 of Arial: 14, 12, 11 pixels to
// the em); a negative height is the em height itself. fontconfig resolves the face (Arial to
// Liberation Sans). Metrics come from the
// resolved font: a font asked for by its cell is exactly one cell high (tmHeight, split into
// tmAscent and tmDescent in the face's proportion), tmAveCharWidth is its average character
// width.
// Texts are UTF-8, or Latin-1 when they are not valid UTF-8.
//
// The painter's state is saved on construction and restored on destruction; the painter must
// outlive the context.
#pragma once

#include <QFont>
#include <QString>

#include "drawing/dc.h"

class QPainter;

class QtPainterDC : public CDC {
  public:
    explicit QtPainterDC(QPainter& painter);
    ~QtPainterDC() override;

    // The Qt font that a font of the surface resolves to.
    static QFont ToQFont(const CFont& font);

  protected:
    void DrawText(int x, int y, const std::string& text, const CFont& font) override;
    void DrawLine(int x0, int y0, int x1, int y1, const CPen& pen) override;
    void DrawEllipse(int left, int top, int right, int bottom, const CPen& pen) override;
    TEXTMETRIC Metrics(const CFont& font) override;

  private:
    void UsePen(const CPen& pen);

    QPainter& painter_;
};
