// What every device-context backend promises, written once and instantiated in each backend's
// test: stock objects at first, selection handing back the previous object, the polyline's
// current position, and usable metrics.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "drawing/dc.h"

// A backend under test together with whatever it draws on.
class DcSurface {
  public:
    virtual ~DcSurface() = default;
    virtual CDC& dc() = 0;
    // Whether anything was drawn at the given point.
    virtual bool Inked(int x, int y) = 0;
};

struct DcBackend {
    std::string name;
    std::function<std::unique_ptr<DcSurface>()> make;
};

inline void PrintTo(const DcBackend& backend, std::ostream* out) { *out << backend.name; }

class DcContract : public testing::TestWithParam<DcBackend> {
  protected:
    void SetUp() override { surface_ = GetParam().make(); }
    CDC& dc() { return surface_->dc(); }
    std::unique_ptr<DcSurface> surface_;
};

inline std::string BackendName(const testing::TestParamInfo<DcBackend>& info) {
    return info.param.name;
}

TEST_P(DcContract, StartsWithStockPenAndDefaultFont) {
    const CPen* pen = dc().SelectedPen();
    EXPECT_EQ(pen->style(), PS_SOLID);
    EXPECT_EQ(pen->width(), 1);
    EXPECT_EQ(pen->color(), RGB(0, 0, 0));
    EXPECT_EQ(dc().SelectedFont()->face(), CDC::DefaultFont().face());
    EXPECT_EQ(dc().SelectedFont()->height(), CDC::DefaultFont().height());
}

TEST_P(DcContract, SelectionReturnsThePreviousObject) {
    CPen red(PS_SOLID, 1, RGB(255, 120, 0));
    CPen dots(PS_DOT, 1, RGB(0, 255, 255));
    CPen* stock = dc().SelectObject(&red);
    EXPECT_EQ(dc().SelectObject(&dots), &red);
    EXPECT_EQ(dc().SelectObject(stock), &dots);
    EXPECT_EQ(dc().SelectedPen(), stock);

    CFont arial;
    arial.CreateFont(16, 0, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* held = dc().SelectObject(&arial);
    EXPECT_EQ(dc().SelectObject(held), &arial);
    EXPECT_EQ(dc().SelectedFont(), held);
}

TEST_P(DcContract, ReleasedObjectsCannotBeSelected) {
    CPen pen(PS_SOLID, 1, RGB(0, 0, 130));
    pen.DeleteObject();
    EXPECT_THROW(dc().SelectObject(&pen), std::invalid_argument);
    CFont never_created;
    EXPECT_THROW(dc().SelectObject(&never_created), std::invalid_argument);
}

TEST_P(DcContract, LinesFollowTheCurrentPosition) {
    dc().MoveTo(10, 10);
    EXPECT_FALSE(surface_->Inked(10, 10)) << "MoveTo draws nothing";
    dc().LineTo(30, 10);
    dc().LineTo(30, 30);
    EXPECT_TRUE(surface_->Inked(20, 10));
    EXPECT_TRUE(surface_->Inked(30, 20)) << "the second line starts where the first ended";
    EXPECT_FALSE(surface_->Inked(20, 20));
    dc().MoveTo(50, 50);
    dc().LineTo(50, 60);
    EXPECT_TRUE(surface_->Inked(50, 55));
    EXPECT_FALSE(surface_->Inked(40, 30)) << "MoveTo breaks the polyline";
}

// Whatever its direction, a line lights its start and the pixel before its end, never its
// end: walk troughs drawn upward and grid dots drawn leftward depend on it.
TEST_P(DcContract, LinesInEveryDirectionOmitTheirEndPixel) {
    const int directions[][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                 {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    int slot = 0;
    for (const auto& [dx, dy] : directions) {
        // Each line in its own cell of the surface, so that lines cannot touch.
        const int cx = 25 + 50 * (slot % 4);
        const int cy = 25 + 50 * (slot / 4);
        ++slot;
        const int ex = cx + 12 * dx;
        const int ey = cy + 12 * dy;
        dc().MoveTo(cx, cy);
        dc().LineTo(ex, ey);
        EXPECT_TRUE(surface_->Inked(cx, cy)) << "start of " << dx << "," << dy;
        EXPECT_TRUE(surface_->Inked(ex - dx, ey - dy)) << "before the end of " << dx << "," << dy;
        EXPECT_FALSE(surface_->Inked(ex, ey)) << "end of " << dx << "," << dy;
        EXPECT_FALSE(surface_->Inked(cx - dx, cy - dy))
            << "before the start of " << dx << "," << dy;
    }
}

TEST_P(DcContract, MetricsArePositiveForEveryFont) {
    CFont fonts[3];
    const int heights[] = {16, 13, 12};
    for (int i = 0; i < 3; ++i) {
        fonts[i].CreateFont(heights[i], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    }
    TEXTMETRIC metrics;
    ASSERT_TRUE(dc().GetTextMetrics(&metrics));
    EXPECT_GT(metrics.tmHeight, 0);
    EXPECT_GT(metrics.tmAveCharWidth, 0);
    EXPECT_GE(metrics.tmExternalLeading, 0);
    CFont* held = dc().SelectObject(&fonts[0]);
    for (CFont& font : fonts) {
        dc().SelectObject(&font);
        ASSERT_TRUE(dc().GetTextMetrics(&metrics));
        EXPECT_GT(metrics.tmHeight, 0) << font.height();
        EXPECT_GT(metrics.tmAveCharWidth, 0) << font.height();
        EXPECT_GE(metrics.tmExternalLeading, 0) << font.height();
    }
    dc().SelectObject(held);
    EXPECT_FALSE(dc().GetTextMetrics(nullptr));
}
