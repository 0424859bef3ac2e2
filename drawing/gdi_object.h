// Pens and fonts of the drawing surface: plain descriptions that a device context turns into
// strokes and glyphs. They own no system resource, so DeleteObject only marks them released;
// selecting a released object is a programming error that the device context reports.
#pragma once

#include <cstdint>
#include <string>

using COLORREF = std::uint32_t;

// 0x00bbggrr, as colours are packed on the surface.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xff; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xff; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xff; }

enum PenStyle : int { PS_SOLID = 0, PS_DOT = 2 };

class CGdiObject {
  public:
    virtual ~CGdiObject() = default;
    // Releases the object; returns false when it was not created or already released.
    bool DeleteObject();
    bool IsCreated() const { return created_; }

  protected:
    bool created_ = false;
};

class CPen : public CGdiObject {
  public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    bool CreatePen(int style, int width, COLORREF color);

    int style() const { return style_; }
    int width() const { return width_; }
    COLORREF color() const { return color_; }

  private:
    int style_ = PS_SOLID;
    int width_ = 1;
    COLORREF color_ = RGB(0, 0, 0);
};

class CFont : public CGdiObject {
  public:
    // Height in logical units; escapement in tenths of a degree, counter-clockwise (900 runs
    // upward). The other parameters are accepted for the familiar call and ignored.
    bool CreateFont(int height, int width, int escapement, int orientation, int weight,
                    std::uint8_t italic, std::uint8_t underline, std::uint8_t strike_out,
                    std::uint8_t char_set, std::uint8_t out_precision, std::uint8_t clip_precision,
                    std::uint8_t quality, std::uint8_t pitch_and_family, const char* face);

    int height() const { return height_; }
    int escapement() const { return escapement_; }
    const std::string& face() const { return face_; }

  private:
    int height_ = 0;
    int escapement_ = 0;
    std::string face_;
};
