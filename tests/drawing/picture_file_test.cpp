#include "drawing/picture_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QImage>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A fresh, empty folder per test.
class PictureFile : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::make_unique<TempFolder>("quorvel-picture");
        dir_ = folder_->path();
    }
    void TearDown() override { folder_.reset(); }
    std::unique_ptr<TempFolder> folder_;

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

void DrawBlueRule(CDC& dc) {
    CPen blue(PS_SOLID, 1, RGB(0, 0, 130));
    CPen* held = dc.SelectObject(&blue);
    dc.MoveTo(10, 40);
    dc.LineTo(110, 40);
    dc.TextOut(10, 10, "NO'");
    dc.SelectObject(held);
}

TEST_F(PictureFile, ExtensionChoosesTheFormatInAnyCase) {
    struct Case {
        const char* name;
        const char* marker;  // What the file must contain.
    };
    const Case cases[] = {{"a.png", "\x89PNG"},
                          {"b.SVG", "viewBox=\"0 0 120 80\""},
                          {"c.Pdf", "/MediaBox [0 0 90"}};  // 120 units at 96 dpi: 90 points.
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(WritePictureFile(PathOf(c.name), {120, 80}, DrawBlueRule, &error))
            << c.name << ": " << error;
        EXPECT_NE(Contents(PathOf(c.name)).find(c.marker), std::string::npos) << c.name;
    }
    QImage image(QString::fromStdString(PathOf("a.png")));
    ASSERT_EQ(image.size(), QSize(120, 80));
    EXPECT_EQ(image.pixel(0, 79), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(10, 40), qRgb(0, 0, 130));
    EXPECT_EQ(image.pixel(109, 40), qRgb(0, 0, 130));
    EXPECT_EQ(image.pixel(110, 40), qRgb(255, 255, 255));
}

TEST_F(PictureFile, RefusesUnknownTypesAndEmptyPictures) {
    struct Case {
        const char* name;
        CSize size;
    };
    const Case cases[] = {{"a.bmp", {50, 50}},
                          {"png", {50, 50}},
                          {"a.png.txt", {50, 50}},
                          {"a.png", {0, 50}},
                          {"a.svg", {50, -1}}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WritePictureFile(PathOf(c.name), c.size, DrawBlueRule, &error)) << c.name;
        EXPECT_NE(error.find(PathOf(c.name)), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(PathOf(c.name))) << c.name;
    }
    EXPECT_FALSE(WritePictureFile(PathOf("a.gif"), {50, 50}, DrawBlueRule, nullptr));
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PictureFile, UnwritablePlaceGivesTheReason) {
    const std::string path = PathOf("missing/a.png");
    std::string error;
    EXPECT_FALSE(WritePictureFile(path, {50, 50}, DrawBlueRule, &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PictureFile, FailedDrawingLeavesTheOldFileAlone) {
    const std::string path = PathOf("old.svg");
    std::ofstream(path) << "old picture";
    auto broken = [](CDC& dc) {
        dc.TextOut(0, 0, "half");
        throw std::runtime_error("renderer failed");
    };
    EXPECT_THROW(WritePictureFile(path, {50, 50}, broken, nullptr), std::runtime_error);
    EXPECT_EQ(Contents(path), "old picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(PictureFile, AFullDeviceBehindALinkIsAWriteErrorAndStaysADevice) {
    const std::string link = PathOf("full.png");
    fs::create_symlink("/dev/full", link);
    std::string error;
    EXPECT_FALSE(WritePictureFile(link, {50, 50}, DrawBlueRule, &error));
    EXPECT_EQ(error, "write error: " + link + ": No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(PictureFile, ALinkedFileIsReplacedWholeAndKeepsItsLinkAndPermissions) {
    const std::string target = PathOf("target.svg");
    const std::string link = PathOf("link.svg");
    std::ofstream(target) << "old picture";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("target.svg", link);
    std::string error;
    ASSERT_TRUE(WritePictureFile(link, {50, 50}, DrawBlueRule, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(Contents(target).find("<svg"), std::string::npos);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// A write that stops half way (here at the file size limit, as on a full disk) leaves the old
// picture whole and no temporary file behind.
TEST_F(PictureFile, AWriteThatFailsHalfWayLeavesTheOldFileAndNoTemporary) {
    const std::string path = PathOf("old.png");
    std::ofstream(path) << "old picture";
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WritePictureFile(path, {200, 200}, DrawBlueRule, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "write error: " + path + ": File too large");
    EXPECT_EQ(Contents(path), "old picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
