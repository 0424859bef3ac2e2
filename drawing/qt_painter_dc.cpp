#include "drawing/qt_painter_dc.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QStringDecoder>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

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

// The largest pixel size whose ascent plus descent fits into `cell_height`; fonts are asked
// for by cell height, Qt sizes them by the height of the characters.
int PixelSizeForCell(const std::string& face, int cell_height) {
    thread_local std::map<std::pair<std::string, int>, int> known;
    const auto key = std::make_pair(face, cell_height);
    if (const auto found = known.find(key); found != known.end()) return found->second;
    QFont qfont(QString::fromStdString(face));
    auto cell_of = [&qfont](int pixel_size) {
        qfont.setPixelSize(pixel_size);
        const QFontMetrics metrics(qfont);
        return metrics.ascent() + metrics.descent();
    };
    int pixel_size = cell_height;
    const int full_cell = cell_of(pixel_size);
    if (full_cell > cell_height) {
        pixel_size = std::max(1, (cell_height * cell_height + full_cell / 2) / full_cell);
        while (pixel_size > 1 && cell_of(pixel_size) > cell_height) --pixel_size;
    }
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
    // A flat cap leaves the end point unlit, as GDI does.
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
    painter_.save();
    painter_.translate(x, y);
    if (font.escapement() != 0) painter_.rotate(-font.escapement() / 10.0);
    painter_.fillRect(QRect(0, 0, metrics.horizontalAdvance(qtext), metrics.height()), Qt::white);
    painter_.setFont(qfont);
    painter_.setPen(Qt::black);
    painter_.drawText(0, metrics.ascent(), qtext);
    painter_.restore();
}

void QtPainterDC::DrawLine(int x0, int y0, int x1, int y1, const CPen& pen) {
    if (x0 == x1 && y0 == y1) return;
    UsePen(pen);
    painter_.drawLine(x0, y0, x1, y1);
}

void QtPainterDC::DrawEllipse(int left, int top, int right, int bottom, const CPen& pen) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right == left || bottom == top) return;
    UsePen(pen);
    // A 1-pixel outline of QRect(l, t, w, h) lights columns l..l+w, hence the one less.
    painter_.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

TEXTMETRIC QtPainterDC::Metrics(const CFont& font) {
    const QFontMetrics metrics(ToQFont(font), painter_.device());
    TEXTMETRIC tm;
    tm.tmAscent = metrics.ascent();
    tm.tmDescent = metrics.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmExternalLeading = std::max(0, metrics.leading());
    tm.tmAveCharWidth = metrics.averageCharWidth();
    tm.tmMaxCharWidth = metrics.maxWidth();
    return tm;
}
