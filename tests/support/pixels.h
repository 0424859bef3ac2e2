// What GUI picture tests look at: how many pixels of a picture have a colour the renderers
// draw with, inside a part of it.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

inline constexpr QRgb kRuleBlue = qRgb(0, 0, 130);      // Rules, column lines, axes.
inline constexpr QRgb kRuleOrange = qRgb(255, 120, 0);  // Title rules, curves, circles.

inline constexpr QRgb kDialogGrey = qRgb(192, 192, 192);  // The dialogs' background.

// Pixels of `colour` in `area` of `image` (the whole image when `area` is empty).
inline int CountPixels(const QImage& image, QRgb colour, QRect area = {}) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (area.isEmpty()) area = rgb.rect();
    area &= rgb.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((rgb.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) ++count;
    return count;
}

// Pixels dark enough to be text or a frame line.
inline int CountDarkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 80) ++count;
    return count;
}

// A dialog as a person sees it: mostly the dialogs' grey, with its words written on it.
inline bool LooksLikeAFilledDialog(const QImage& image) {
    return CountPixels(image, kDialogGrey) > image.width() * image.height() / 3 &&
           CountDarkPixels(image) > 100;
}
