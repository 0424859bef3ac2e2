#include "drawing/picture_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "drawing/qt_environment.h"
#include "drawing/qt_painter_dc.h"
#include "drawing/replace_file.h"

namespace {

constexpr int kUnitsPerInch = 96;

// Fonts and painting need a QGuiApplication. It is never deleted: the fonts and paint
// engines made through it may be used until the program ends.
bool EnsureGuiApplication(std::string* reason) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) return true;
    if (QCoreApplication::instance() != nullptr) {
        *reason = "pictures need a graphical application object, but a plain one exists";
        return false;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareQtEnvironment();
    static int argc = 1;
    static char name[] = "quorvel";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return true;
}

// Paints the picture on a device that is already set up; false when the device refuses.
bool Paint(QPaintDevice& device, CSize size, const std::function<void(CDC&)>& draw) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.fillRect(0, 0, size.cx, size.cy, Qt::white);
    {
        QtPainterDC dc(painter);
        draw(dc);
    }
    return painter.end();
}

bool WritePng(QBuffer& file, CSize size, const std::function<void(CDC&)>& draw) {
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    if (image.isNull()) return false;
    return Paint(image, size, draw) && image.save(&file, "PNG");
}

bool WriteSvg(QBuffer& file, CSize size, const std::function<void(CDC&)>& draw) {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(QSize(size.cx, size.cy));
    svg.setViewBox(QRect(0, 0, size.cx, size.cy));
    svg.setResolution(kUnitsPerInch);
    return Paint(svg, size, draw);
}

bool WritePdf(QBuffer& file, CSize size, const std::function<void(CDC&)>& draw) {
    QPdfWriter pdf(&file);
    pdf.setResolution(kUnitsPerInch);
    const QSizeF inches(double(size.cx) / kUnitsPerInch, double(size.cy) / kUnitsPerInch);
    pdf.setPageSize(QPageSize(inches, QPageSize::Inch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    return Paint(pdf, size, draw);
}

}  // namespace

bool WritePictureFile(const std::string& path, CSize size, const std::function<void(CDC&)>& draw,
                      std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error != nullptr) *error = "cannot write picture " + path + ": " + reason;
        return false;
    };
    const QString qpath = QString::fromStdString(path);
    const QString suffix = QFileInfo(qpath).suffix().toLower();
    if (suffix != "png" && suffix != "svg" && suffix != "pdf") {
        return fail("unknown picture type (use .png, .svg or .pdf)");
    }
    if (size.cx <= 0 || size.cy <= 0) return fail("the picture is empty");
    std::string reason;
    if (!EnsureGuiApplication(&reason)) return fail(reason);

    // The picture is made in memory and written whole, so that a failed drawing or write
    // never leaves half a picture at `path`.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    if (suffix == "png") {
        drawn = WritePng(buffer, size, draw);
    } else if (suffix == "svg") {
        drawn = WriteSvg(buffer, size, draw);
    } else {
        drawn = WritePdf(buffer, size, draw);
    }
    buffer.close();
    if (!drawn) return fail("the picture could not be drawn at this size");
    ReplaceFileError failure;
    if (!ReplaceFile(path, std::string_view(bytes.constData(), bytes.size()), &failure)) {
        if (!failure.writing) return fail(failure.reason);
        if (error != nullptr) *error = "write error: " + path + ": " + failure.reason;
        return false;
    }
    return true;
}
