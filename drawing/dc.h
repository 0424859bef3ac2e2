// The device context through which every picture is drawn, on screen, printer, image file or
// recorder alike. Logical units are device pixels (MM_TEXT): origin top-left, y downward.
// The context keeps the selected pen and font and the current position; a backend only
// turns finished strokes and texts into output. Text is black on an opaque white background;
// ellipses are filled with the default white brush.
#pragma once

#include <string>

#include "drawing/gdi_object.h"

constexpr int MM_TEXT = 1;

struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};

class CDC {
  public:
    CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC() = default;

    // Select a pen or font; returns the one selected before (the stock object at first).
    CPen* SelectObject(CPen* pen);
    CFont* SelectObject(CFont* font);

    // Text in the selected font with its top-left corner at (x, y) (for escapement 900, the
    // text runs upward from (x, y)).
    bool TextOut(int x, int y, const std::string& text);
    // Sets the current position; nothing is drawn.
    void MoveTo(int x, int y);
    // Line in the selected pen from the current position, which moves to (x, y).
    bool LineTo(int x, int y);
    // Outline in the selected pen, filled with the white brush, inside the given box.
    bool Ellipse(int left, int top, int right, int bottom);
    // Metrics of the selected font.
    bool GetTextMetrics(TEXTMETRIC* metrics);

    CPen* SelectedPen() const { return pen_; }
    CFont* SelectedFont() const { return font_; }

    // The surface's default font, selected when a context is made: Liberation Sans with a
    // character cell 16 units high (about 7 units a character), a proportional face of the
    // proportions that the table layouts were drawn for.
    static const CFont& DefaultFont();

  protected:
    // Told of every selection, including the selecting back of a held object, and of every
    // move of the current position; a backend that only paints needs neither.
    virtual void PenSelected(const CPen& /*pen*/) {}
    virtual void FontSelected(const CFont& /*font*/) {}
    virtual void Moved(int /*x*/, int /*y*/) {}
    virtual void DrawText(int x, int y, const std::string& text, const CFont& font) = 0;
    virtual void DrawLine(int x0, int y0, int x1, int y1, const CPen& pen) = 0;
    virtual void DrawEllipse(int left, int top, int right, int bottom, const CPen& pen) = 0;
    virtual TEXTMETRIC Metrics(const CFont& font) = 0;

  private:
    CPen stock_pen_{PS_SOLID, 1, RGB(0, 0, 0)};
    CFont stock_font_;
    CPen* pen_;
    CFont* font_;
    int x_ = 0;  // Current position, moved by MoveTo and LineTo.
    int y_ = 0;
};
