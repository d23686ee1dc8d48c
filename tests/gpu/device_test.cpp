// The graphics device, the draw buffers and the draw primitives on a real GL context under
// a private X server, checked by reading pixels back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "gpu/color_program.h"
#include "gpu/test_display.h"
#include "gpu/test_window.h"
#include "graphics/device.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/hardware_enumeration.h"
#include "services/app_state.h"
#include "services/settings.h"
#include "unit/fakes/fakes.h"

namespace {
constexpr int Width = 800;
constexpr int Height = 600;

struct Pixel {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

constexpr Pixel ClearPixel{0, 51, 102, 0};
constexpr Pixel RedPixel{255, 0, 0, 255};
constexpr Pixel GreenPixel{0, 255, 0, 255};
constexpr Float4 Red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Float4 Green{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Float4 Blue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Float4 White{1.0f, 1.0f, 1.0f, 1.0f};

// Pixel of the back buffer, x from the left, y from the top.
Pixel BackBufferPixel(int x, int y) {
    uint8_t p[4] = {};
    const Status status =
        ReadRenderTargetPixels(GraphicsContext.context, GraphicsContext.renderTargetView,
                               static_cast<uint32_t>(x), static_cast<uint32_t>(y), 1, 1, p);
    EXPECT_EQ(status, StatusOk);
    return Pixel{p[0], p[1], p[2], p[3]};
}

testing::AssertionResult Near(const Pixel& actual, const Pixel& expected, int tolerance = 1) {
    const auto off = [tolerance](int a, int b) { return a - b > tolerance || b - a > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a)) {
        return testing::AssertionFailure() << actual << " is not " << expected;
    }
    return testing::AssertionSuccess();
}

// The window's picture as the X server shows it (the window sits at the screen's origin).
Pixel ScreenPixel(int x, int y) {
    uint8_t rgb[3] = {};
    if (!ReadScreenPixel(x, y, rgb)) {
        return Pixel{-1, -1, -1, -1};
    }
    return Pixel{rgb[0], rgb[1], rgb[2], 255};
}

bool DeviceReady = false;
int ReleaseFilesCalls = 0;
} // namespace

// Stands in for the text library's shutdown step, which CleanD3D11 runs last.
void ReleaseFiles() {
    ++ReleaseFilesCalls;
}

class GraphicsDevice : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(StartTestDisplay(1600, 900));
        ASSERT_TRUE(ShowTestMainWindow(Width, Height));
        ASSERT_EQ(EnumerateHardware(), StatusOk);
        ASSERT_EQ(InitializeD3D11(), StatusOk);
        ASSERT_EQ(LoadStartingGraphics(), StatusOk);
        ASSERT_TRUE(UseColorProgram());
        DeviceReady = true;
    }

    static void TearDownTestSuite() {
        if (DeviceReady) {
            CleanD3D11();
            EXPECT_EQ(ReleaseFilesCalls, 1);
            EXPECT_EQ(GraphicsContext.swapChain, nullptr);
        }
        StopTestDisplay();
    }

    void SetUp() override {
        ASSERT_TRUE(DeviceReady);
        ASSERT_TRUE(FakeMessageBox.shown.empty());
        SetStartingMatrices(Settings.AspectRatio, Width, Height);
        SetViewport(GraphicsContext.context, FullViewport());
        BeginFrame();
        BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthEnabledState, 1);
    }

    static Viewport FullViewport() {
        Viewport viewport;
        viewport.width = Width;
        viewport.height = Height;
        return viewport;
    }

    static void UseScreenSpace() {
        BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthDisabledState, 1);
    }

    static void Box(float halfExtent, Float4 color) {
        DrawBox(halfExtent, halfExtent, halfExtent, GraphicsContext.context,
                DrawBuffers.vertexBuffer, DrawBuffers.indexBuffer, DrawBuffers.constantBuffer,
                color, White);
    }
};

TEST_F(GraphicsDevice, BeginFrameClearsTheWholeTargetToTheClearColour) {
    // Something drawn in the previous frame must be gone.
    UseScreenSpace();
    DrawRect2D(200.0f, 200.0f, -100.0f, -100.0f, Red, White);
    BeginFrame();
    std::vector<uint8_t> pixels(size_t{Width} * Height * 4);
    ASSERT_EQ(ReadRenderTargetPixels(GraphicsContext.context, GraphicsContext.renderTargetView, 0,
                                     0, Width, Height, pixels.data()),
              StatusOk);
    size_t wrong = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const Pixel p{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
        wrong += p == ClearPixel ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(GraphicsDevice, BoxIsSeenFromOutsideAndCulledFromInside) {
    // The eye stands at (0, 0, -1): outside a box of half-extent 0.15, inside one of 2.
    struct Case {
        float halfExtent;
        Pixel centre;
        Pixel corner;
    };
    const Case cases[] = {{0.15f, RedPixel, ClearPixel}, {2.0f, ClearPixel, ClearPixel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfExtent);
        BeginFrame();
        Box(c.halfExtent, Red);
        EXPECT_EQ(BackBufferPixel(Width / 2, Height / 2), c.centre);
        EXPECT_EQ(BackBufferPixel(5, 5), c.corner);
    }
}

TEST_F(GraphicsDevice, DepthTestKeepsTheNearerBoxOnlyWhenEnabled) {
    struct Case {
        bool depthEnabled;
        Pixel centre;
    };
    const Case cases[] = {{true, RedPixel}, {false, GreenPixel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depthEnabled);
        BeginFrame();
        BindDepthStencilState(GraphicsContext.context,
                              c.depthEnabled ? GraphicsContext.depthEnabledState
                                             : GraphicsContext.depthDisabledState,
                              1);
        // A small red box at the origin, then a larger green one behind it.
        SceneMatrices.objectWorld = MatrixIdentity();
        Box(0.1f, Red);
        SceneMatrices.objectWorld = MatrixTranslation(0.0f, 0.0f, 1.0f);
        Box(0.3f, Green);
        EXPECT_EQ(BackBufferPixel(Width / 2, Height / 2), c.centre);
    }
}

TEST_F(GraphicsDevice, ClipSpaceDepthRunsFromZeroToOne) {
    // A thin box in screen space, 1 - z units in front of the eye: its depth is negative
    // (clipped) when it lies nearer than the near plane of 0.001, as with z = -1.
    struct Case {
        float z;
        Pixel centre;
    };
    const Case cases[] = {{-0.5f, RedPixel}, {-1.0f, ClearPixel}};
    SceneMatrices.view = SceneMatrices.screenView;
    SceneMatrices.projection = SceneMatrices.screenProjection;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        BeginFrame();
        SceneMatrices.objectWorld = MatrixTranslation(0.0f, 0.0f, c.z);
        DrawBox(50.0f, 50.0f, 0.0001f, GraphicsContext.context, DrawBuffers.vertexBuffer,
                DrawBuffers.indexBuffer, DrawBuffers.constantBuffer, Red, White);
        EXPECT_EQ(BackBufferPixel(Width / 2, Height / 2), c.centre);
    }
}

TEST_F(GraphicsDevice, ScreenRectanglesAndLinesLandWhereScreenSpaceSaysWithYUp) {
    UseScreenSpace();
    // From (200, 100) to (300, 150) right of and above the centre: columns 600 to 700,
    // rows 150 to 200 from the top.
    DrawRect2D(100.0f, 50.0f, 200.0f, 100.0f, Green, White);
    EXPECT_EQ(BackBufferPixel(650, 175), GreenPixel);
    EXPECT_EQ(BackBufferPixel(650, 140), ClearPixel);
    EXPECT_EQ(BackBufferPixel(650, 210), ClearPixel);
    EXPECT_EQ(BackBufferPixel(590, 175), ClearPixel);
    EXPECT_EQ(BackBufferPixel(710, 175), ClearPixel);

    // A horizontal world line through the view axis crosses the centre row.
    DrawLine3D(Float3{-0.5f, 0.0f, 0.0f}, Float3{0.5f, 0.0f, 0.0f}, Red);
    const bool onCentreRow = BackBufferPixel(200, Height / 2) == RedPixel ||
                             BackBufferPixel(200, Height / 2 - 1) == RedPixel;
    EXPECT_TRUE(onCentreRow);
    EXPECT_EQ(BackBufferPixel(200, Height / 2 - 10), ClearPixel);
}

TEST_F(GraphicsDevice, ViewportCountsRowsFromTheTop) {
    UseScreenSpace();
    Viewport topLeft = FullViewport();
    topLeft.width = Width / 2;
    topLeft.height = Height / 2;
    SetViewport(GraphicsContext.context, topLeft);
    DrawRect2D(Width, Height, -Width / 2.0f, -Height / 2.0f, Red, White);
    EXPECT_EQ(BackBufferPixel(100, 100), RedPixel);
    EXPECT_EQ(BackBufferPixel(100, Height - 100), ClearPixel);
    EXPECT_EQ(BackBufferPixel(Width - 100, 100), ClearPixel);
}

TEST_F(GraphicsDevice, BlendMixesColourBySourceAlphaAndKeepsSourceAlpha) {
    UseScreenSpace();
    DrawRect2D(Width, Height, -Width / 2.0f, -Height / 2.0f, Blue, White);
    DrawRect2D(Width, Height, -Width / 2.0f, -Height / 2.0f, Float4{1.0f, 0.0f, 0.0f, 0.5f}, White);
    // Colour: src x 0.5 + dst x 0.5; alpha: src x 1 + dst x 0.
    EXPECT_TRUE(Near(BackBufferPixel(Width / 2, Height / 2), Pixel{128, 0, 128, 128}));
}

TEST_F(GraphicsDevice, ConsecutiveDiscardWritesAreEachDrawnWithTheirOwnContent) {
    UseScreenSpace();
    // No readback in between: the second draw's writes must not reach the first draw.
    DrawRect2D(100.0f, 100.0f, -300.0f, 0.0f, Float4{1.0f, 0.5f, 1.0f, 1.0f},
               Float4{0.5f, 1.0f, 0.0f, 1.0f});
    DrawRect2D(40.0f, 60.0f, 100.0f, -100.0f, Green, White);
    EXPECT_TRUE(Near(BackBufferPixel(150, 250), Pixel{128, 128, 0, 255}));
    EXPECT_EQ(BackBufferPixel(520, 370), GreenPixel);
    EXPECT_EQ(BackBufferPixel(150, 330), ClearPixel); // the first rectangle is 100 high
    EXPECT_EQ(BackBufferPixel(550, 370), ClearPixel); // the second is 40 wide
}

TEST_F(GraphicsDevice, PresentShowsTheBackBufferUprightInTheWindow) {
    UseScreenSpace();
    // The top-left 100 x 100 pixels in red.
    DrawRect2D(100.0f, 100.0f, -Width / 2.0f, Height / 2.0f - 100.0f, Red, White);
    ASSERT_EQ(PresentSwapChain(GraphicsContext.swapChain, 0), StatusOk);
    Pixel topLeft;
    for (int attempt = 0; attempt < 50; ++attempt) {
        topLeft = ScreenPixel(50, 50);
        if (topLeft == RedPixel) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(topLeft, RedPixel);
    EXPECT_EQ(ScreenPixel(50, Height - 50), (Pixel{0, 51, 102, 255}));
    EXPECT_EQ(ScreenPixel(Width - 50, 50), (Pixel{0, 51, 102, 255}));
}

TEST_F(GraphicsDevice, PresentWithIntervalOneWaitsForEachRefreshWithoutSwapControl) {
    // Xvfb has no swap control and reports no refresh rate, so presents follow a 60 Hz beat:
    // six presents span at least five refreshes.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(PresentSwapChain(GraphicsContext.swapChain, 1), StatusOk);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::microseconds(5 * 1000000 / 60));
}
