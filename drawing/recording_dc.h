// A device context that draws nothing and keeps every call, so that tests can check a picture
// call by call. No Qt.
//
// The record has two views: calls() gives one compact text per call, in the order made
// ("TextOut(7,5,text)", "MoveTo(60,190)", "LineTo(55,12)", "Ellipse(57,57,63,63)",
// "SelectPen(PS_SOLID,1,0,0,130)", "SelectFont(Arial,16,900)"), and records() the same calls as
// structures with their points, text, pen and font, for tests that filter.
//
// Metrics are fixed so that layouts come out exact: the default font has the TEXTMETRIC given
// to the constructor (by default 16 high, 8 wide, no external leading); any other font of
// height h (its absolute value) measures tmHeight = h + h / 8, tmAveCharWidth = h * 9 / 16,
// tmExternalLeading = 0, which is close to what the screen gives for Arial.
#pragma once

#include <string>
#include <vector>

#include "drawing/dc.h"

enum class CallKind { kTextOut, kMoveTo, kLineTo, kEllipse, kSelectPen, kSelectFont };

struct DrawPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const DrawPoint&, const DrawPoint&) = default;
};

// One call to the device context. The pen and font are the ones selected when the call was
// made (for a selection, the object selected by it).
struct RecordedCall {
    CallKind kind;
    // TextOut and MoveTo: the point; LineTo: from, to; Ellipse: top-left, bottom-right;
    // selections: none.
    std::vector<DrawPoint> points;
    std::string text;  // TextOut only.
    CPen pen;
    CFont font;
};

class RecordingDC : public CDC {
  public:
    // The default font's metrics: 16 high (ascent 13, descent 3), 8 wide on average.
    static TEXTMETRIC DefaultMetrics();

    explicit RecordingDC(const TEXTMETRIC& default_font_metrics = DefaultMetrics());

    // Every call so far in compact text form, oldest first.
    std::vector<std::string> calls() const;
    // Every call so far as structures, oldest first.
    const std::vector<RecordedCall>& records() const { return records_; }
    // Only the calls of one kind, in order.
    std::vector<RecordedCall> records(CallKind kind) const;
    void Clear() { records_.clear(); }
    // Whether a recorded line lights the pixel (x, y), as a raster surface would light it:
    // from each line's start up to, but not including, its end (drawing/line_pixels.h).
    bool Lit(int x, int y) const;

    // The compact text of one call.
    static std::string Format(const RecordedCall& call);

  protected:
    void PenSelected(const CPen& pen) override;
    void FontSelected(const CFont& font) override;
    void Moved(int x, int y) override;
    void DrawText(int x, int y, const std::string& text, const CFont& font) override;
    void DrawLine(int x0, int y0, int x1, int y1, const CPen& pen) override;
    void DrawEllipse(int left, int top, int right, int bottom, const CPen& pen) override;
    TEXTMETRIC Metrics(const CFont& font) override;

  private:
    void Record(CallKind kind, std::vector<DrawPoint> points, std::string text = {});

    TEXTMETRIC default_metrics_;
    std::vector<RecordedCall> records_;
};
