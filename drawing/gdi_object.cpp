#include "drawing/gdi_object.h"

bool CGdiObject::DeleteObject() {
    if (!created_) return false;
    created_ = false;
    return true;
}

bool CPen::CreatePen(int style, int width, COLORREF color) {
    style_ = style;
    width_ = width;
    color_ = color;
    created_ = true;
    return true;
}

bool CFont::CreateFont(int height, int /*width*/, int escapement, int /*orientation*/,
                       int /*weight*/, std::uint8_t /*italic*/, std::uint8_t /*underline*/,
                       std::uint8_t /*strike_out*/, std::uint8_t /*char_set*/,
                       std::uint8_t /*out_precision*/, std::uint8_t /*clip_precision*/,
                       std::uint8_t /*quality*/, std::uint8_t /*pitch_and_family*/,
                       const char* face) {
    height_ = height;
    escapement_ = escapement;
    face_ = face != nullptr ? face : "";
    created_ = true;
    return true;
}
