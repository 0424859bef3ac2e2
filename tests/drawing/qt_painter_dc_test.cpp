#include "drawing/qt_painter_dc.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

#include "dc_contract.h"
#include "drawing/line_pixels.h"
#include "qt_test_support.h"

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
// A background that black-on-white text, even antialiased, never produces.
const QRgb kGreen = qRgb(120, 200, 90);

// An image with a painter and a context on it.
class ImageSurface : public DcSurface {
  public:
    explicit ImageSurface(QRgb background = kWhite) : image_(200, 200, QImage::Format_RGB32) {
        EnsureGuiApplication();
        image_.fill(background);
        painter_ = std::make_unique<QPainter>(&image_);
        dc_ = std::make_unique<QtPainterDC>(*painter_);
    }
    CDC& dc() override { return *dc_; }
    // The raster painter writes straight into the image, so it can be read while painting.
    bool Inked(int x, int y) override { return std::as_const(image_).pixel(x, y) != kWhite; }

    // The picture so far.
    const QImage& pixels() {
        dc_.reset();
        painter_.reset();
        return image_;
    }

  private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<QtPainterDC> dc_;
};

INSTANTIATE_TEST_SUITE_P(QtPainter, DcContract,
                         testing::Values(DcBackend{
                             "QtPainter", [] { return std::make_unique<ImageSurface>(); }}),
                         BackendName);

CFont MakeArial(int height, int escapement) {
    CFont font;
    font.CreateFont(height, 0, escapement, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    return font;
}

bool IsDark(QRgb pixel) { return qGray(pixel) < 100; }

TEST(QtPainterDC, SolidLineLightsItsPixelsButNotItsEnd) {
    ImageSurface surface;
    CPen blue(PS_SOLID, 1, RGB(0, 0, 130));
    surface.dc().SelectObject(&blue);
    surface.dc().MoveTo(5, 10);
    surface.dc().LineTo(50, 10);
    surface.dc().LineTo(50, 10);  // No length: nothing, as the end point stays unlit.
    const QImage& image = surface.pixels();
    for (int x = 5; x < 50; ++x) EXPECT_EQ(image.pixel(x, 10), qRgb(0, 0, 130)) << x;
    EXPECT_EQ(image.pixel(4, 10), kWhite);
    EXPECT_EQ(image.pixel(50, 10), kWhite);
    for (int x = 0; x < 60; ++x) {
        EXPECT_EQ(image.pixel(x, 9), kWhite) << x;
        EXPECT_EQ(image.pixel(x, 11), kWhite) << x;
    }
}

// Sloped lines, both ways: the raster lights exactly the pixels the shared line rule names,
// which the recorder's Lit uses too, so tests on recordings see what the screen shows.
TEST(QtPainterDC, SlopedLinesLightExactlyTheSharedLinePixels) {
    const int lines[][4] = {{60, 90, 61, 80}, {61, 80, 60, 90},   {10, 10, 40, 25},
                            {40, 25, 10, 10}, {150, 20, 120, 60}, {120, 160, 150, 150}};
    for (const auto& [x0, y0, x1, y1] : lines) {
        ImageSurface surface;
        CPen blue(PS_SOLID, 1, RGB(0, 0, 130));
        surface.dc().SelectObject(&blue);
        surface.dc().MoveTo(x0, y0);
        surface.dc().LineTo(x1, y1);
        const QImage& image = surface.pixels();
        std::set<std::pair<int, int>> expected;
        for (const CPoint& p : LinePixels(x0, y0, x1, y1)) expected.insert({p.x, p.y});
        ASSERT_EQ(expected.size(), std::size_t(std::max(std::abs(x1 - x0), std::abs(y1 - y0))));
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                EXPECT_EQ(image.pixel(x, y) != kWhite, expected.count({x, y}) == 1)
                    << x0 << "," << y0 << " to " << x1 << "," << y1 << " at " << x << "," << y;
            }
        }
    }
}

// Rows of a capital H drawn at (10, 10) in the font, counting those with a dark pixel.
int CapHeight(const CFont& font) {
    ImageSurface surface;
    CFont copy = font;
    surface.dc().SelectObject(&copy);
    surface.dc().TextOut(10, 10, "H");
    const QImage& image = surface.pixels();
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// A font is asked for by its cell height, and sized as the platform does it (the cell scaled
// by the em over ascent plus descent, rounded): the cells 16, 13 and 12 that the pictures use
// give Arial capitals 10, 9 and 8 pixels high, not the 7 and 8 of the largest em that fits,
// and metrics exactly one cell high.
TEST(QtPainterDC, FontCellHeightsGiveThePlatformsCapitalHeights) {
    const int cases[][2] = {{16, 10}, {13, 9}, {12, 8}};
    for (const auto& [cell, capitals] : cases) {
        const CFont font = MakeArial(cell, 0);
        EXPECT_EQ(CapHeight(font), capitals) << "cell " << cell;
        // The metrics give the cell asked for, which the layouts step by.
        ImageSurface surface;
        CFont selected = font;
        surface.dc().SelectObject(&selected);
        TEXTMETRIC metrics;
        surface.dc().GetTextMetrics(&metrics);
        EXPECT_EQ(metrics.tmHeight, cell);
        EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, cell);
    }
    EXPECT_EQ(CapHeight(CDC::DefaultFont()), 10) << "the default font, a cell of 16";
}

TEST(QtPainterDC, DottedLineLightsEveryOtherPixel) {
    ImageSurface surface;
    CPen dots(PS_DOT, 1, RGB(0, 255, 255));
    surface.dc().SelectObject(&dots);
    surface.dc().MoveTo(60, 5);
    surface.dc().LineTo(60, 45);
    const QImage& image = surface.pixels();
    for (int y = 5; y < 45; ++y) {
        EXPECT_EQ(image.pixel(60, y), (y - 5) % 2 == 0 ? qRgb(0, 255, 255) : kWhite) << y;
    }
}

TEST(QtPainterDC, EllipseIsOutlinedInThePenAndFilledWhiteInsideItsBox) {
    ImageSurface surface(kGreen);
    CPen red(PS_SOLID, 1, RGB(255, 120, 0));
    surface.dc().SelectObject(&red);
    surface.dc().Ellipse(57, 57, 63, 63);
    const QImage& image = surface.pixels();
    const QRgb pen = qRgb(255, 120, 0);
    EXPECT_EQ(image.pixel(57, 60), pen);
    EXPECT_EQ(image.pixel(62, 60), pen);
    EXPECT_EQ(image.pixel(60, 57), pen);
    EXPECT_EQ(image.pixel(60, 62), pen);
    EXPECT_EQ(image.pixel(59, 59), kWhite);
    EXPECT_EQ(image.pixel(60, 60), kWhite);
    for (int i = 55; i < 66; ++i) {
        EXPECT_EQ(image.pixel(56, i), kGreen) << i;
        EXPECT_EQ(image.pixel(63, i), kGreen) << i;
        EXPECT_EQ(image.pixel(i, 56), kGreen) << i;
        EXPECT_EQ(image.pixel(i, 63), kGreen) << i;
    }
}

TEST(QtPainterDC, TextIsBlackOnAnOpaqueWhiteBoxFromItsTopLeft) {
    ImageSurface surface(kGreen);
    TEXTMETRIC metrics;
    surface.dc().GetTextMetrics(&metrics);
    surface.dc().TextOut(10, 20, "WORD");
    const QImage& image = surface.pixels();
    int dark = 0;
    int white = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 120; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const bool inside = x >= 10 && y >= 20 && y < 20 + metrics.tmHeight &&
                                x < 10 + 4 * metrics.tmAveCharWidth;
            if (!inside) {
                EXPECT_TRUE(pixel == kGreen || x >= 10 + 4 * metrics.tmAveCharWidth)
                    << x << "," << y;
                continue;
            }
            EXPECT_NE(pixel, kGreen) << "background shows through at " << x << "," << y;
            dark += IsDark(pixel);
            white += pixel == kWhite;
        }
    }
    EXPECT_GT(dark, 20);
    EXPECT_GT(white, dark);
}

TEST(QtPainterDC, EscapementNineHundredReadsUpwardFromThePoint) {
    ImageSurface surface(kGreen);
    CFont vertical = MakeArial(16, 900);
    surface.dc().SelectObject(&vertical);
    surface.dc().TextOut(20, 150, "X(i)");
    const QImage& image = surface.pixels();
    int dark = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool touched = image.pixel(x, y) != kGreen;
            if (x < 20 || y >= 150 || x >= 20 + 20) {
                EXPECT_FALSE(touched) << x << "," << y;
            } else {
                dark += IsDark(image.pixel(x, y));
            }
        }
    }
    EXPECT_GT(dark, 20);
    // The text is taller than wide on the page: it runs up, at most a line thick.
    int top = 150;
    for (int y = 0; y < 150 && top == 150; ++y) {
        for (int x = 20; x < 40; ++x) {
            if (IsDark(image.pixel(x, y))) top = y;
        }
    }
    EXPECT_LT(top, 150 - 20);
}

TEST(QtPainterDC, FollowsThePaintersTranslationAndRestoresItsState) {
    EnsureGuiApplication();
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(kWhite);
    QPainter painter(&image);
    painter.translate(-100, -50);  // A view scrolled to (100, 50).
    {
        QtPainterDC dc(painter);
        dc.MoveTo(105, 60);
        dc.LineTo(150, 60);
    }
    EXPECT_EQ(painter.brush().style(), Qt::NoBrush);
    painter.end();
    EXPECT_EQ(image.pixel(5, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(49, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(50, 10), kWhite);
}

TEST(QtPainterDC, TextThatIsNotUtf8IsReadAsLatin1) {
    ImageSurface latin1;
    latin1.dc().TextOut(5, 5, "caf\xe9");
    ImageSurface utf8;
    utf8.dc().TextOut(5, 5, "caf\xc3\xa9");
    EXPECT_EQ(latin1.pixels(), utf8.pixels());
}

TEST(QtPainterDC, DefaultFontMeasuresEightByASixteenPixelLine) {
    ImageSurface surface;
    TEXTMETRIC metrics;
    surface.dc().GetTextMetrics(&metrics);
    EXPECT_EQ(metrics.tmHeight, 16) << "is fonts-liberation installed?";
    EXPECT_EQ(metrics.tmAveCharWidth, 8);
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
}

}  // namespace
