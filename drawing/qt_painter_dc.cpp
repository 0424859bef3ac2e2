#include "drawing/qt_painter_dc.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QStringDecoder>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "drawing/line_pixels.h"

namespace {

QColor ToQColor(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QString ToQString(const std::string& text) {
    // Stateless, so that a sequence cut off at the end counts as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!utf8.hasError()) return decoded;
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The pixel size (em height) of a font asked for by the height of its character cell, as the
// platform the pictures were drawn for sizes it: the cell height scaled by the face's em over
// its ascent plus descent, rounded to the nearest pixel. Arial (Liberation Sans) at cells of
// 16, 13 and 12 is 14, 12 and 11 pixels to the em, with capitals 10, 9 and 8 pixels high.
int PixelSizeForCell(const std::string& face, int cell_height) {
    thread_local std::map<std::pair<std::string, int>, int> known;
    const auto key = std::make_pair(face, cell_height);
    if (const auto found = known.find(key); found != known.end()) return found->second;
    // At a large size hinting no longer rounds the metrics: they are the design's.
    constexpr int kLarge = 2048;
    QFont qfont(QString::fromStdString(face));
    qfont.setPixelSize(kLarge);
    const QFontMetricsF metrics(qfont);
    const double cell_per_em = (metrics.ascent() + metrics.descent()) / kLarge;
    const int pixel_size = std::max(1, static_cast<int>(std::lround(cell_height / cell_per_em)));
    known.emplace(key, pixel_size);
    return pixel_size;
}

}  // namespace

QtPainterDC::QtPainterDC(QPainter& painter) : painter_(painter) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setBrush(Qt::white);
}

QtPainterDC::~QtPainterDC() { painter_.restore(); }

QFont QtPainterDC::ToQFont(const CFont& font) {
    QFont qfont(QString::fromStdString(font.face()));
    // A positive height is the height of the character cell (ascent plus descent), a
    // negative one the height of the characters alone (the pixel size); 0 asks for the
    // surface's usual size.
    const int height = font.height() != 0 ? font.height() : DefaultFont().height();
    qfont.setPixelSize(height < 0 ? -height : PixelSizeForCell(font.face(), height));
    return qfont;
}

void QtPainterDC::UsePen(const CPen& pen) {
    QPen qpen(ToQColor(pen.color()));
    qpen.setWidth(std::max(1, pen.width()));
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    if (pen.style() == PS_DOT) qpen.setDashPattern({1, 1});
    painter_.setPen(qpen);
}

void QtPainterDC::DrawText(int x, int y, const std::string& text, const CFont& font) {
    const QString qtext = ToQString(text);
    if (qtext.isEmpty()) return;
    const QFont qfont = ToQFont(font);
    const QFontMetrics metrics(qfont, painter_.device());
    QTransform placed;
    placed.translate(x, y);
    if (font.escapement() != 0) placed.rotate(-font.escapement() / 10.0);
    // A text wholly outside the clip (the rows beyond a printed page) is left out of the
    // output altogether, so that a PDF page holds no text it does not show.
    const QRectF box(0, 0, metrics.horizontalAdvance(qtext), metrics.height());
    if (painter_.hasClipping() && !painter_.clipBoundingRect().intersects(placed.mapRect(box)))
        return;
    painter_.save();
    painter_.setTransform(placed, true);
    painter_.fillRect(QRect(0, 0, metrics.horizontalAdvance(qtext), metrics.height()), Qt::white);
    painter_.setFont(qfont);
    painter_.setPen(Qt::black);
    painter_.drawText(0, metrics.ascent(), qtext);
    painter_.restore();
}

void QtPainterDC::DrawLine(int x0, int y0, int x1, int y1, const CPen& pen) {
    // Lines are filled pixel by pixel (in runs) rather than stroked: the lit pixels are then
    // the same in every direction, and a vector file shows whole pixels, never a stroke
    // that straddles two rows.
    const QColor color = ToQColor(pen.color());
    const int width = std::max(1, pen.width());
    const int before = (width - 1) / 2;  // A wider pen's square is centred on the pixel.
    if (pen.style() == PS_DOT) {
        const std::vector<CPoint> pixels = LinePixels(x0, y0, x1, y1);
        for (std::size_t i = 0; i < pixels.size(); i += 2)
            painter_.fillRect(QRect(pixels[i].x - before, pixels[i].y - before, width, width),
                              color);
        return;
    }
    for (const PixelRun& run : LineRuns(x0, y0, x1, y1)) {
        const int along = run.length + width - 1;
        painter_.fillRect(run.horizontal ? QRect(run.x - before, run.y - before, along, width)
                                         : QRect(run.x - before, run.y - before, width, along),
                          color);
    }
}

void QtPainterDC::DrawEllipse(int left, int top, int right, int bottom, const CPen& pen) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right == left || bottom == top) return;
    UsePen(pen);
    if (painter_.paintEngine() != nullptr &&
        painter_.paintEngine()->type() == QPaintEngine::Raster) {
        // A 1-pixel outline of QRect(l, t, w, h) lights columns l..l+w, hence the one less.
        painter_.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    } else {
        // A vector stroke is centred on its path: through the pixel centres, it covers the
        // same whole pixels as the raster outline instead of straddling two.
        painter_.drawEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1.0, bottom - top - 1.0));
    }
}

TEXTMETRIC QtPainterDC::Metrics(const CFont& font) {
    const QFont qfont = ToQFont(font);
    const QFontMetrics metrics(qfont, painter_.device());
    TEXTMETRIC tm;
    tm.tmAscent = metrics.ascent();
    tm.tmDescent = metrics.descent();
    const int cell = font.height() != 0 ? font.height() : DefaultFont().height();
    if (cell > 0) {
        // A font asked for by its cell is exactly that high, as on the platform; the cell
        // splits into ascent and descent in the face's own proportion.
        const QFontMetricsF exact(qfont, painter_.device());
        const double ascent_share = exact.ascent() / (exact.ascent() + exact.descent());
        tm.tmAscent = static_cast<int>(std::lround(cell * ascent_share));
        tm.tmDescent = cell - tm.tmAscent;
    }
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmExternalLeading = std::max(0, metrics.leading());
    tm.tmAveCharWidth = metrics.averageCharWidth();
    tm.tmMaxCharWidth = metrics.maxWidth();
    return tm;
}
