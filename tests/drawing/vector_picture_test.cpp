// Vector pictures look like the raster one: a one-unit line on whole coordinates covers one
// row (or column) of pixels in full colour when the SVG or PDF file is rasterised at one
// pixel per unit, instead of two rows at half strength.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "drawing/picture_file.h"
#include "qt_test_support.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const QRgb kBlue = qRgb(0, 0, 130);
const QRgb kWhite = qRgb(255, 255, 255);

void DrawRules(CDC& dc) {
    CPen blue(PS_SOLID, 1, RGB(0, 0, 130));
    CPen* held = dc.SelectObject(&blue);
    dc.MoveTo(10, 20);
    dc.LineTo(60, 20);
    dc.MoveTo(30, 80);  // Upward.
    dc.LineTo(30, 30);
    dc.SelectObject(held);
}

class VectorPicture : public testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApplication();
        folder_ = std::make_unique<TempFolder>("quorvel-vector-picture");
        dir_ = folder_->path();
    }
    void TearDown() override { folder_.reset(); }
    std::unique_ptr<TempFolder> folder_;

    // The picture of DrawRules as the named file type, rasterised at one pixel per unit.
    QImage Rasterised(const std::string& extension) {
        const std::string path = (dir_ / ("rules." + extension)).string();
        std::string error;
        EXPECT_TRUE(WritePictureFile(path, {96, 96}, DrawRules, &error)) << error;
        if (extension == "svg") {
            QImage image(96, 96, QImage::Format_RGB32);
            image.fill(kWhite);
            QSvgRenderer renderer(QString::fromStdString(path));
            QPainter painter(&image);
            renderer.render(&painter, QRectF(0, 0, 96, 96));
            return image;
        }
        const std::string stem = (dir_ / "page").string();
        const std::string command =
            "pdftoppm -r 96 -png -singlefile '" + path + "' '" + stem + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
    }

    fs::path dir_;
};

TEST_F(VectorPicture, OneUnitLinesCoverWholePixels) {
    for (const std::string extension : {"svg", "pdf"}) {
        const QImage image = Rasterised(extension);
        ASSERT_EQ(image.size(), QSize(96, 96)) << extension;
        for (int x = 10; x < 60; ++x) {
            EXPECT_EQ(image.pixel(x, 20), kBlue) << extension << " x " << x;
            EXPECT_EQ(image.pixel(x, 19), kWhite) << extension << " x " << x;
            EXPECT_EQ(image.pixel(x, 21), kWhite) << extension << " x " << x;
        }
        EXPECT_EQ(image.pixel(60, 20), kWhite) << extension << ": the end stays unlit";
        for (int y = 31; y <= 80; ++y) {
            EXPECT_EQ(image.pixel(30, y), kBlue) << extension << " y " << y;
            EXPECT_EQ(image.pixel(29, y), kWhite) << extension << " y " << y;
            EXPECT_EQ(image.pixel(31, y), kWhite) << extension << " y " << y;
        }
        EXPECT_EQ(image.pixel(30, 30), kWhite) << extension << ": the end stays unlit";
    }
}

}  // namespace
