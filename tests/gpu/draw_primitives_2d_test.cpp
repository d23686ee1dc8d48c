// Thick screen-space lines and rectangle outlines on the device as the program sets it up,
// through the shipped plain shader program, read back from the colour target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

#include "gpu/panel_device.h"
#include "graphics/draw_batch.h"
#include "graphics/draw_primitives.h"
#include "graphics/draw_primitives_2d.h"

namespace {
constexpr int Width = PanelWidth;
constexpr int Height = PanelHeight;
constexpr Float4 White{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Float4 Red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Float4 Blue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Rgb ClearRgb{0, 51, 102};

// Screen space of a pixel's centre: origin at the window centre, y up.
double CentreX(int column) {
    return column + 0.5 - Width / 2.0;
}
double CentreY(int row) {
    return Height / 2.0 - (row + 0.5);
}

struct LineCase {
    const char* name;
    float thickness;
    float x1;
    float y1;
    float x2;
    float y2;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
    return out << c.name;
}

class Primitives2D : public testing::Test {
  protected:
    static void SetUpTestSuite() { ready = StartPanelDevice(); }
    static void TearDownTestSuite() { StopPanelDevice(); }
    void SetUp() override {
        ASSERT_TRUE(ready) << "no display, device, shaders or buffers";
        BeginScreenSpaceFrame();
    }
    static bool ready;
};

bool Primitives2D::ready = false;

TEST_F(Primitives2D, LineLightsABandOfItsThicknessCentredOnTheSegmentAndNoFurther) {
    const double cos30 = std::cos(std::numbers::pi / 6.0);
    const LineCase cases[] = {
        {"horizontal, 10 wide", 10.0f, -100.0f, 20.0f, 100.0f, 20.0f},
        {"vertical, 4 wide", 4.0f, 30.0f, -80.0f, 30.0f, 60.0f},
        {"one pixel on a pixel boundary", 1.0f, -50.0f, 0.0f, 50.0f, 0.0f},
        {"right to left, 3 wide", 3.0f, 150.0f, -120.0f, -50.0f, -120.0f},
        {"30 degrees, 6 wide", 6.0f, -120.0f, -90.0f, static_cast<float>(-120.0 + 200.0 * cos30),
         10.0f},
        {"135 degrees, 3 wide", 3.0f, 150.0f, -50.0f, 50.0f, 50.0f},
        {"steep, 8 wide", 8.0f, -300.0f, -250.0f, -260.0f, 250.0f},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c);
        BeginScreenSpaceFrame();
        DrawLine2D(c.thickness, c.x1, c.y1, c.x2, c.y2, Red, Blue, White);
        const Frame picture = ReadFrame();

        const double dx = double{c.x2} - c.x1;
        const double dy = double{c.y2} - c.y1;
        const double length = std::hypot(dx, dy);
        const double ux = dx / length;
        const double uy = dy / length;
        const double half = c.thickness / 2.0;
        // Pixel centres within this distance of the band's edge may fall either way.
        constexpr double Edge = 0.02;
        int missing = 0;
        int stray = 0;
        for (int row = 0; row < Height; ++row) {
            for (int column = 0; column < Width; ++column) {
                const double px = CentreX(column) - c.x1;
                const double py = CentreY(row) - c.y1;
                const double along = px * ux + py * uy;
                const double across = std::abs(px * uy - py * ux);
                const bool isLit = picture.AtPixel(column, row) != ClearRgb;
                const bool inside = across < half - Edge && along > Edge && along < length - Edge;
                const bool outside = across > half + Edge || along < -Edge || along > length + Edge;
                missing += inside && !isLit ? 1 : 0;
                stray += outside && isLit ? 1 : 0;
            }
        }
        EXPECT_EQ(missing, 0) << "pixels inside the band left unlit";
        EXPECT_EQ(stray, 0) << "pixels lit outside the band or past its ends";
    }
}

TEST_F(Primitives2D, AxisAlignedLineOfThicknessTIsExactlyTPixelsAcross) {
    struct Case {
        float thickness;
        float y;
    };
    // Whole and half-pixel edges: either way the band is exactly t rows.
    const Case cases[] = {
        {1.0f, 0.0f}, {1.0f, 0.5f}, {2.0f, 10.0f}, {5.0f, -7.0f}, {10.0f, 179.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thickness);
        SCOPED_TRACE(c.y);
        BeginScreenSpaceFrame();
        DrawLine2D(c.thickness, -100.0f, c.y, 100.0f, c.y, Red, Red, White);
        const Frame picture = ReadFrame();
        int rows = 0;
        int lit = 0;
        for (int row = 0; row < Height; ++row) {
            rows += picture.AtPixel(Width / 2, row) != ClearRgb ? 1 : 0;
            for (int column = 0; column < Width; ++column) {
                lit += picture.AtPixel(column, row) != ClearRgb ? 1 : 0;
            }
        }
        EXPECT_EQ(rows, static_cast<int>(c.thickness));
        EXPECT_EQ(lit, 200 * static_cast<int>(c.thickness)) << "200 columns long, no more";
    }
}

TEST_F(Primitives2D, LineIsShadedFromItsStartColourToItsEndColour) {
    DrawLine2D(10.0f, -200.0f, 0.0f, 200.0f, 0.0f, Red, Blue, White);
    const Frame picture = ReadFrame();
    const int row = Height / 2;
    const Rgb start = picture.AtPixel(Width / 2 - 199, row);
    const Rgb middle = picture.AtPixel(Width / 2, row);
    const Rgb end = picture.AtPixel(Width / 2 + 198, row);
    EXPECT_GE(start.r, 252);
    EXPECT_LE(start.b, 3);
    EXPECT_NEAR(middle.r, 128, 2);
    EXPECT_NEAR(middle.b, 128, 2);
    EXPECT_LE(end.r, 3);
    EXPECT_GE(end.b, 252);
}

TEST_F(Primitives2D, HalfTransparentOutlineBlendsEveryPixelOnceWithClosedCorners) {
    struct Case {
        const char* name;
        float width;
        float height;
        float x;
        float y;
        float thickness;
    };
    // The overlay's own case: one pixel wide on whole-pixel corners, edges on pixel centres.
    const Case cases[] = {
        {"1 wide, whole-pixel corner", 200.0f, 54.0f, -260.0f, -202.0f, 1.0f},
        {"4 wide", 50.0f, 40.0f, 20.0f, 30.0f, 4.0f},
        {"3 wide, half-pixel corner", 61.0f, 17.0f, -100.5f, 100.5f, 3.0f},
    };
    const Float4 halfRed{1.0f, 0.0f, 0.0f, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The colour of one blend over the clear colour, from a plain rectangle.
        BeginScreenSpaceFrame();
        DrawRect2D(10.0f, 10.0f, 0.0f, 0.0f, halfRed, White);
        const Rgb once = ReadFrame().AtPixel(Width / 2 + 5, Height / 2 - 5);
        ASSERT_NE(once, ClearRgb);

        BeginScreenSpaceFrame();
        DrawRectOutline2D(c.width, c.height, c.x, c.y, c.thickness, halfRed, White);
        const Frame picture = ReadFrame();
        int lit = 0;
        int notOnce = 0;
        int left = Width;
        int right = -1;
        int top = Height;
        int bottom = -1;
        for (int row = 0; row < Height; ++row) {
            for (int column = 0; column < Width; ++column) {
                const Rgb pixel = picture.AtPixel(column, row);
                if (pixel == ClearRgb) {
                    continue;
                }
                ++lit;
                notOnce += pixel != once ? 1 : 0;
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
        EXPECT_EQ(notOnce, 0) << "pixels blended more than once";
        // Four bands of thickness t: two of (w + t) x t and two of t x (h - t).
        const int t = static_cast<int>(c.thickness);
        EXPECT_EQ(lit, 2 * t * static_cast<int>(c.width + c.height)) << "a gap or an overlap";
        EXPECT_EQ(right - left + 1, static_cast<int>(c.width) + t);
        EXPECT_EQ(bottom - top + 1, static_cast<int>(c.height) + t);
        for (const int column : {left, right}) {
            for (const int row : {top, bottom}) {
                EXPECT_EQ(picture.AtPixel(column, row), once) << "corner " << column << ", " << row;
            }
        }
        // The inside of the outline stays clear.
        EXPECT_EQ(picture.AtPixel((left + right) / 2, (top + bottom) / 2), ClearRgb);
    }
}

// A batch gives the picture its draws give one by one: bands at any angle (placed on the CPU
// as the vertex stage places them) and tinted, opaque and translucent runs in turn and
// overlapping, and more quads than one draw of the buffers holds.
TEST_F(Primitives2D, ABatchDrawsThePictureOfItsDrawsOneByOne) {
    const Float4 halfGreen{0.0f, 1.0f, 0.0f, 0.5f};
    const Float4 grey{0.4f, 0.4f, 0.4f, 1.0f};
    const Float4 tint{0.73f, 0.5f, 1.0f, 1.0f};
    const auto draw = [&] {
        DrawRect2D(200.0f, 54.0f, -260.0f, -202.0f, halfGreen, White);
        DrawLine2D(10.0f, -260.0f, -197.0f, -100.0f, -197.0f, Red, Red, White);
        DrawRectOutline2D(200.0f, 54.0f, -260.0f, -202.0f, 1.0f, grey, tint);
        DrawLine2D(6.0f, -120.0f, -90.0f, 53.2f, 10.0f, Red, Blue, White);
        DrawLine2D(3.0f, 150.0f, -50.0f, 50.0f, 50.0f, Blue, Red, tint);
        DrawRect2D(80.0f, 80.0f, 20.0f, -40.0f, halfGreen, White);
        DrawLine2D(8.0f, -300.0f, -250.0f, -260.0f, 250.0f, Red, Red, White);
        DrawRectOutline2D(61.0f, 17.0f, -100.5f, 100.5f, 3.0f, halfGreen, White);
        DrawRect2D(33.5f, 17.25f, 101.5f, 60.75f, Blue, tint);
        // 150 quads: more vertices than one draw holds.
        for (int i = 0; i < 150; ++i) {
            DrawRect2D(3.0f, 3.0f, 300.0f + 4.0f * static_cast<float>(i % 15),
                       100.0f + 4.0f * static_cast<float>(i / 15), i % 2 == 0 ? Red : halfGreen,
                       White);
        }
    };
    BeginScreenSpaceFrame();
    draw();
    const Frame separate = ReadFrame();
    BeginScreenSpaceFrame();
    BeginDrawBatch();
    draw();
    EndDrawBatch();
    const Frame batched = ReadFrame();

    int drawn = 0;
    int differ = 0;
    for (int row = 0; row < Height; ++row) {
        for (int column = 0; column < Width; ++column) {
            drawn += separate.AtPixel(column, row) != ClearRgb ? 1 : 0;
            differ += batched.AtPixel(column, row) != separate.AtPixel(column, row) ? 1 : 0;
        }
    }
    EXPECT_GT(drawn, 10000);
    EXPECT_EQ(differ, 0) << "pixels where the batch's picture differs";
}
} // namespace

TEST_F(Primitives2D, EdgesThroughPixelCentresFillTheRowsAndColumnsDirect3DFills) {
    // A centre on a top or left edge is inside, on a bottom or right edge outside (Direct3D's
    // top-left rule, y down); edges between centres are the control.
    struct Case {
        const char* name;
        bool line; // a one-pixel line along y instead of a rectangle
        float x;   // left edge (line: start)
        float y;   // bottom edge (line: its centre)
        float width;
        float height;
        int firstColumn;
        int endColumn;
        int firstRow;
        int endRow;
    };
    const Case cases[] = {
        {"rectangle, every edge on centres", false, -99.5f, 339.5f, 200.0f, 10.0f, 700, 900, 100,
         110},
        {"rectangle, edges between centres", false, -100.0f, 340.0f, 200.0f, 10.0f, 700, 900, 100,
         110},
        {"line of 1 on a row boundary", true, -100.0f, 0.0f, 200.0f, 1.0f, 700, 900, 449, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginScreenSpaceFrame();
        if (c.line) {
            DrawLine2D(c.height, c.x, c.y, c.x + c.width, c.y, Red, Red, White);
        } else {
            DrawRect2D(c.width, c.height, c.x, c.y, Red, White);
        }
        const Frame picture = ReadFrame();
        for (int row = c.firstRow - 2; row < c.endRow + 2; ++row) {
            for (int column = c.firstColumn - 2; column < c.endColumn + 2; ++column) {
                const bool inside = row >= c.firstRow && row < c.endRow &&
                                    column >= c.firstColumn && column < c.endColumn;
                ASSERT_EQ(picture.AtPixel(column, row) != ClearRgb, inside)
                    << "column " << column << ", row " << row;
            }
        }
    }
}
