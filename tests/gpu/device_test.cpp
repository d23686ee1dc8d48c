// The graphics device as the device stage sets it up, with the program's own shaders and
// fonts: the draw buffers, the draw primitives, text, the frame and the pause sheet, on a
// real GL context under a private X server, checked by reading pixels back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/main_window.h"
#include "app/pause.h"
#include "e2e/hud_rects.h"
#include "e2e/test_paths.h"
#include "gpu/test_display.h"
#include "gpu/test_window.h"
#include "graphics/color_vertex.h"
#include "graphics/device.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/hardware_enumeration.h"
#include "graphics/shader_programs.h"
#include "input/input_state.h"
#include "services/app_state.h"
#include "services/mouse_motion.h"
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

// The whole back buffer, rows from the top.
struct Picture {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t{Width} * Height * 4);
    Pixel At(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * Width + static_cast<size_t>(x)) * 4];
        return Pixel{p[0], p[1], p[2], p[3]};
    }
};

Picture ReadBackBuffer() {
    Picture picture;
    EXPECT_EQ(ReadRenderTargetPixels(GraphicsContext.context, GraphicsContext.renderTargetView, 0,
                                     0, Width, Height, picture.rgba.data()),
              StatusOk);
    return picture;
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

// The bounds of the pixels that pass a test, and how many there are in each row.
struct Ink {
    int count = 0;
    int left = Width;
    int top = Height;
    int right = -1;
    int bottom = -1;
    std::vector<int> perRow = std::vector<int>(Height, 0);
};

template <typename Lit> Ink FindInk(const Picture& picture, Lit lit) {
    Ink ink;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            if (lit(picture.At(x, y))) {
                ++ink.count;
                ++ink.perRow[static_cast<size_t>(y)];
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

// White text on the clear colour: the red channel rises only where glyphs are.
bool TextInk(const Pixel& p) {
    return p.r >= 64;
}

// The pixels of a Width x Height target the keyboard caps and the mouse's parts fill, where
// the tests' own figures (tests/data/hud_rects_800x600.txt) put them; rows from the top.
std::vector<bool> KeyboardAndMousePixels() {
    std::vector<bool> filled(size_t{Width} * Height, false);
    for (const HudRect& r : ReadHudRects(Width, Height)) {
        if (r.panel != "key" && r.panel != "mouse") {
            continue;
        }
        const PixelSpan s = FilledPixels(r);
        for (int y = std::max(s.top, 0); y < std::min(s.bottom, Height); ++y) {
            for (int x = std::max(s.left, 0); x < std::min(s.right, Width); ++x) {
                filled[static_cast<size_t>(y) * Width + static_cast<size_t>(x)] = true;
            }
        }
    }
    return filled;
}

bool DeviceReady = false;
} // namespace

class GraphicsDevice : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(StartTestDisplay(1600, 900));
        PinTestFonts();
        // The shaders are read from Shaders/ in the working folder, as the program does.
        ASSERT_EQ(chdir(SourceDirectory().c_str()), 0);
        ASSERT_TRUE(ShowTestMainWindow(Width, Height));
        ASSERT_EQ(EnumerateHardware(), StatusOk);
        ASSERT_EQ(InitializeD3D11(), StatusOk);
        ASSERT_EQ(LoadShaders(), StatusOk);
        ASSERT_EQ(LoadFonts(), StatusOk);
        ASSERT_EQ(LoadStartingGraphics(), StatusOk);
        DeviceReady = true;
    }

    static void TearDownTestSuite() {
        if (DeviceReady) {
            CleanD3D11();
            EXPECT_EQ(GraphicsContext.swapChain, nullptr);
            EXPECT_EQ(FontSet.courierFont, nullptr) << "the fonts are released last";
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
        BindShaderProgram(SceneProgram);
    }

    static Viewport FullViewport() {
        Viewport viewport;
        viewport.width = Width;
        viewport.height = Height;
        return viewport;
    }

    static void UseScreenSpace() {
        BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthDisabledState, 1);
        BindShaderProgram(PlainProgram);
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

TEST_F(GraphicsDevice, ManyMoreDiscardWritesThanTheBuffersHoldEachKeepTheirOwnContent) {
    // Thousands of draws, within one frame and across presents: far more than the buffers'
    // storage holds at once, so it is taken round again and again, within a frame too. Every
    // rectangle must show its own colour at its own place.
    constexpr int Count = 4000;
    constexpr int Columns = 80; // cells of 10 x 6 pixels, 50 rows
    constexpr int CellWidth = Width / Columns;
    constexpr int CellHeight = 6;
    const auto colour = [](int i) {
        return Float4{static_cast<float>(i % 16) / 15.0f, static_cast<float>(i / 16 % 16) / 15.0f,
                      static_cast<float>(i / 256) / 15.0f, 1.0f};
    };
    const auto shows = [&colour](const Picture& picture, int i) {
        const Float4 c = colour(i);
        const Pixel want{static_cast<int>(c.x * 255.0f + 0.5f),
                         static_cast<int>(c.y * 255.0f + 0.5f),
                         static_cast<int>(c.z * 255.0f + 0.5f), 255};
        return Near(picture.At(i % Columns * CellWidth + CellWidth / 2,
                               i / Columns * CellHeight + CellHeight / 2),
                    want);
    };
    struct Case {
        const char* name;
        int drawsPerFrame;
    };
    const Case cases[] = {{"one frame", Count}, {"a present every 500 draws", 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginFrame();
        UseScreenSpace();
        int firstOfFrame = 0;
        for (int i = 0; i < Count; ++i) {
            const float x = static_cast<float>(i % Columns * CellWidth) - Width / 2.0f;
            const float y = Height / 2.0f - static_cast<float>((i / Columns + 1) * CellHeight);
            DrawRect2D(CellWidth, CellHeight, x, y, colour(i), White);
            if ((i + 1) % c.drawsPerFrame == 0 || i + 1 == Count) {
                const Picture picture = ReadBackBuffer();
                int wrong = 0;
                for (int k = firstOfFrame; k <= i; ++k) {
                    wrong += shows(picture, k) ? 0 : 1;
                }
                EXPECT_EQ(wrong, 0) << "of draws " << firstOfFrame << " to " << i;
                PresentSwapChain(GraphicsContext.swapChain, 0);
                BeginFrame();
                UseScreenSpace();
                firstOfFrame = i + 1;
            }
        }
    }
}

TEST_F(GraphicsDevice, TargetsOfOurOwnKeepTheConventionsOfTheWindow) {
    // A colour texture and a depth texture of their own, bound instead of the window's: the
    // depth texture's storage is made on this first use, rows still count from the top, the
    // nearer box still wins and outside faces still show.
    GpuDevice* device = GraphicsContext.device;
    GpuContext* context = GraphicsContext.context;
    TextureDesc colourDesc;
    colourDesc.width = Width;
    colourDesc.height = Height;
    TextureDesc depthDesc = colourDesc;
    depthDesc.format = TextureFormat::Depth32Float;
    GpuTexture* colour = nullptr;
    GpuTexture* depth = nullptr;
    GpuRenderTargetView* target = nullptr;
    GpuDepthStencilView* depthView = nullptr;
    ASSERT_EQ(CreateGpuTexture(device, colourDesc, &colour), StatusOk);
    ASSERT_EQ(CreateGpuTexture(device, depthDesc, &depth), StatusOk);
    ASSERT_EQ(CreateRenderTargetView(device, colour, &target), StatusOk);
    ASSERT_EQ(CreateDepthStencilView(device, depth, &depthView), StatusOk);
    BindRenderTargets(context, target, depthView);
    static constexpr float Clear[4] = {0.0f, 0.2f, 0.4f, 0.0f};
    ClearRenderTargetView(context, target, Clear);
    ClearDepthView(context, depthView, 1.0f);
    SceneMatrices.objectWorld = MatrixIdentity();
    Box(0.1f, Red);
    SceneMatrices.objectWorld = MatrixTranslation(0.0f, 0.0f, 1.0f);
    Box(0.3f, Green);
    UseScreenSpace();
    DrawRect2D(100.0f, 100.0f, -Width / 2.0f, Height / 2.0f - 100.0f, Blue, White);

    const auto at = [context, target](int x, int y) {
        uint8_t p[4] = {};
        EXPECT_EQ(ReadRenderTargetPixels(context, target, static_cast<uint32_t>(x),
                                         static_cast<uint32_t>(y), 1, 1, p),
                  StatusOk);
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(Width / 2, Height / 2), RedPixel);
    EXPECT_EQ(at(50, 50), (Pixel{0, 0, 255, 255}));         // the top-left corner
    EXPECT_EQ(at(50, Height - 50), ClearPixel);             // not the bottom-left one
    EXPECT_EQ(at(Width / 2 + 120, Height / 2), GreenPixel); // the far box around the near one

    BindRenderTargets(context, GraphicsContext.renderTargetView, GraphicsContext.depthStencilView);
    ReleaseRenderTargetView(target);
    ReleaseDepthStencilView(depthView);
    ReleaseGpuTexture(colour);
    ReleaseGpuTexture(depth);
    // The window's targets are back: its picture and depth work as before.
    BeginFrame();
    BindDepthStencilState(context, GraphicsContext.depthEnabledState, 1);
    BindShaderProgram(SceneProgram);
    SceneMatrices.objectWorld = MatrixIdentity();
    Box(0.1f, Red);
    SceneMatrices.objectWorld = MatrixTranslation(0.0f, 0.0f, 1.0f);
    Box(0.3f, Green);
    EXPECT_EQ(BackBufferPixel(Width / 2, Height / 2), RedPixel);
}

// The graphics interface called without the objects it needs, as a failed creation or map
// leaves them, while a device is there to be harmed: the calls with a result fail and leave
// their out-values alone, the others do nothing. Neither the picture nor anything bound
// changes: a box drawn through what is bound after them, and draws then made without a
// context, give the picture they give without those calls.
TEST_F(GraphicsDevice, CallsWithoutTheirObjectsLeaveTheDeviceAsItWas) {
    GpuDevice* device = GraphicsContext.device;
    GpuContext* context = GraphicsContext.context;
    // Objects of another kind than the ones bound, for calls that lack only their context: a
    // wireframe rasterizer, a blend that keeps the target, buffers of their own, an 8 x 8
    // target.
    RasterizerDesc wireframe;
    wireframe.fillMode = FillMode::Wireframe;
    BlendDesc keepTarget;
    keepTarget.blendEnable = true;
    keepTarget.srcBlend = BlendFactor::Zero;
    keepTarget.destBlend = BlendFactor::One;
    TextureDesc smallDesc;
    smallDesc.width = 8;
    smallDesc.height = 8;
    GpuRasterizerState* rasterizer = nullptr;
    GpuBlendState* blend = nullptr;
    GpuBuffer* vertices = nullptr;
    GpuBuffer* indices = nullptr;
    GpuBuffer* constants = nullptr;
    GpuTexture* small = nullptr;
    GpuRenderTargetView* smallTarget = nullptr;
    ASSERT_EQ(CreateRasterizerState(device, wireframe, &rasterizer), StatusOk);
    ASSERT_EQ(CreateBlendState(device, keepTarget, &blend), StatusOk);
    ASSERT_EQ(CreateGpuBuffer(device, BufferBinding::Vertex, 512, &vertices), StatusOk);
    ASSERT_EQ(CreateGpuBuffer(device, BufferBinding::Index, 512, &indices), StatusOk);
    ASSERT_EQ(CreateGpuBuffer(device, BufferBinding::Constant, 256, &constants), StatusOk);
    ASSERT_EQ(CreateGpuTexture(device, smallDesc, &small), StatusOk);
    ASSERT_EQ(CreateRenderTargetView(device, small, &smallTarget), StatusOk);
    const std::vector<uint8_t> zeros(512, 0);
    ASSERT_TRUE(WriteDiscard(context, vertices, zeros.data(), 512));
    ASSERT_TRUE(WriteDiscard(context, indices, zeros.data(), 512));
    ASSERT_TRUE(WriteDiscard(context, constants, zeros.data(), 256));

    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const auto bindsAndClearsWithoutThem = [&] {
        BindDepthStencilState(nullptr, GraphicsContext.depthDisabledState, 1);
        BindRenderTargets(nullptr, smallTarget, nullptr);
        BindRasterizerState(nullptr, rasterizer);
        Viewport corner = FullViewport();
        corner.width = 16.0f;
        corner.height = 16.0f;
        SetViewport(nullptr, corner);
        BindBlendState(nullptr, blend, nullptr, 0xFFFFFFFF);
        BindVertexBuffer(nullptr, 0, vertices, 16, 0);
        BindIndexBuffer(nullptr, indices, IndexFormat::Unsigned16, 0);
        BindConstantBuffer(nullptr, 0, constants);
        SetPrimitiveTopology(nullptr, PrimitiveTopology::LineList);
        UnmapGpuBuffer(nullptr, DrawBuffers.vertexBuffer);
        UnmapGpuBuffer(context, nullptr);
        ClearRenderTargetView(nullptr, GraphicsContext.renderTargetView, blue);
        ClearRenderTargetView(context, nullptr, blue);
        ClearDepthView(nullptr, GraphicsContext.depthStencilView, 0.0f);
        ClearDepthView(context, nullptr, 0.0f);
        ReleaseGpuSwapChain(nullptr);
        ReleaseGpuDevice(nullptr);
        ReleaseGpuContext(nullptr);
        ReleaseGpuTexture(nullptr);
        ReleaseRenderTargetView(nullptr);
        ReleaseDepthStencilView(nullptr);
        ReleaseDepthStencilState(nullptr);
        ReleaseRasterizerState(nullptr);
        ReleaseBlendState(nullptr);
        ReleaseGpuBuffer(nullptr);
    };

    // Vertices and constants for a draw through what is bound.
    const auto write = [context](const ColorVertex* corners, size_t count, const Matrix4& world) {
        ASSERT_TRUE(
            WriteDiscard(context, DrawBuffers.vertexBuffer, corners, count * sizeof(ColorVertex)));
        ASSERT_EQ(SetDrawConstants(world, SceneMatrices.view, SceneMatrices.projection, context,
                                   DrawBuffers.constantBuffer, White),
                  StatusOk);
    };
    // A box's corners in the order of the box's indices, which stay in the index buffer.
    const auto corners = [](float half, Float4 colour) {
        return std::vector<ColorVertex>{
            {{-half, -half, -half}, colour}, {{half, -half, -half}, colour},
            {{half, half, -half}, colour},   {{-half, half, -half}, colour},
            {{-half, -half, half}, colour},  {{half, -half, half}, colour},
            {{half, half, half}, colour},    {{-half, half, half}, colour},
        };
    };
    // The near red box; the far green one drawn after it through the states and buffers that
    // are still bound; then a nearer blue box and a blue triangle facing the eye, written but
    // drawn only by calls without a context.
    const auto draw = [&](bool withoutObjects) {
        BeginFrame();
        SetViewport(context, FullViewport());
        BindDepthStencilState(context, GraphicsContext.depthEnabledState, 1);
        BindShaderProgram(SceneProgram);
        SceneMatrices.objectWorld = MatrixIdentity();
        Box(0.1f, Red);
        if (withoutObjects) {
            bindsAndClearsWithoutThem();
        }
        write(corners(0.3f, Green).data(), 8, MatrixTranslation(0.0f, 0.0f, 1.0f));
        GpuDrawIndexed(context, 36, 0, 0);
        const Matrix4 nearer = MatrixTranslation(0.0f, 0.0f, -0.5f);
        write(corners(0.05f, Blue).data(), 8, nearer);
        if (withoutObjects) {
            GpuDrawIndexed(nullptr, 36, 0, 0);
        }
        const std::vector<ColorVertex> box = corners(0.05f, Blue);
        const ColorVertex facing[3] = {box[0], box[3], box[2]};
        write(facing, 3, nearer);
        if (withoutObjects) {
            GpuDraw(nullptr, 3, 0);
        }
        return ReadBackBuffer();
    };

    const Picture expected = draw(false);
    ASSERT_EQ(expected.At(Width / 2, Height / 2), RedPixel);
    ASSERT_EQ(expected.At(Width / 2 + 120, Height / 2), GreenPixel);
    ASSERT_EQ(expected.At(5, 5), ClearPixel);
    const Picture drawn = draw(true);
    int wrong = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            if (drawn.At(x, y) != expected.At(x, y) && wrong++ == 0) {
                ADD_FAILURE() << "first changed pixel at " << x << ", " << y << ": "
                              << drawn.At(x, y) << " instead of " << expected.At(x, y);
            }
        }
    }
    EXPECT_EQ(wrong, 0);

    // Calls with a result, on the device, given no object to work on or no place for it.
    GpuRenderTargetView* targetView = nullptr;
    GpuDepthStencilView* depthView = nullptr;
    void* mapped = nullptr;
    uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_LT(CreateRenderTargetView(device, nullptr, &targetView), 0);
    EXPECT_LT(CreateDepthStencilView(device, nullptr, &depthView), 0);
    EXPECT_LT(CreateGpuTexture(device, smallDesc, nullptr), 0);
    EXPECT_LT(CreateGpuBuffer(device, BufferBinding::Vertex, 16, nullptr), 0);
    EXPECT_LT(GetSwapChainBuffer(GraphicsContext.swapChain, 0, nullptr), 0);
    EXPECT_LT(MapGpuBufferDiscard(context, nullptr, &mapped), 0);
    EXPECT_LT(MapGpuBufferDiscard(context, vertices, nullptr), 0);
    EXPECT_LT(ReadRenderTargetPixels(context, nullptr, 0, 0, 1, 1, pixel), 0);
    EXPECT_EQ(targetView, nullptr);
    EXPECT_EQ(depthView, nullptr);
    EXPECT_EQ(mapped, nullptr);
    EXPECT_EQ((Pixel{pixel[0], pixel[1], pixel[2], pixel[3]}), (Pixel{1, 2, 3, 4}));
    // The buffer whose map was refused is not left mapped: it maps and draws as usual.
    EXPECT_TRUE(WriteDiscard(context, vertices, zeros.data(), 512));

    ReleaseRenderTargetView(smallTarget);
    ReleaseGpuTexture(small);
    ReleaseGpuBuffer(constants);
    ReleaseGpuBuffer(indices);
    ReleaseGpuBuffer(vertices);
    ReleaseBlendState(blend);
    ReleaseRasterizerState(rasterizer);
}

TEST_F(GraphicsDevice, PresentShowsTheBackBufferUprightInTheWindow) {
    UseScreenSpace();
    // The top-left 100 x 100 pixels in red.
    DrawRect2D(100.0f, 100.0f, -Width / 2.0f, Height / 2.0f - 100.0f, Red, White);
    ASSERT_EQ(PresentSwapChain(GraphicsContext.swapChain, 0), StatusOk);
    Pixel topLeft;
    // The X server shows the picture once it has taken the present: waited for on a clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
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

TEST_F(GraphicsDevice, RectangleCoversExactlyItsPixelsInCentredYUpSpace) {
    // (width, height, x, y): the rectangle from (x, y) to (x + w, y + h), origin at the
    // window's centre, y up. Every pixel is checked, so the rows and columns on both sides of
    // each edge are too.
    struct Case {
        int w, h, x, y;
    };
    const Case cases[] = {
        {100, 50, 200, 100},  // right of and above the centre
        {1, 1, 0, 0},         // the one pixel right of and above the centre
        {37, 23, -400, -300}, // the bottom-left corner
        {800, 1, -400, 299},  // the top row
        {3, 600, 397, -300},  // the three right-most columns
        {120, 70, -60, -35},  // around the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.x << ", " << c.y);
        BeginFrame();
        UseScreenSpace();
        DrawRect2D(static_cast<float>(c.w), static_cast<float>(c.h), static_cast<float>(c.x),
                   static_cast<float>(c.y), Green, White);
        const Picture picture = ReadBackBuffer();
        const int left = Width / 2 + c.x;
        const int top = Height / 2 - (c.y + c.h);
        int wrong = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const bool inside = x >= left && x < left + c.w && y >= top && y < top + c.h;
                const Pixel expected = inside ? GreenPixel : ClearPixel;
                if (picture.At(x, y) != expected && wrong++ == 0) {
                    ADD_FAILURE() << "first wrong pixel at " << x << ", " << y << ": "
                                  << picture.At(x, y) << " instead of " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GraphicsDevice, LineRunsBetweenTheProjectedEndPoints) {
    // The starting view looks from (0, 0, -1) along +z: a world point (x, y, z) lands at
    // normalised (w x / d, h y / d) with d = z + 1, h = 1 / tan(pi / 8), w = h / aspect.
    const Float3 a{-0.4f, -0.3f, 0.5f};
    const Float3 b{0.3f, 0.2f, 1.5f};
    const double h = 1.0 / std::tan(3.14159265358979 / 8.0);
    const double w = h * Height / Width;
    const auto project = [&](Float3 p, double* x, double* y) {
        const double d = p.z + 1.0;
        *x = Width / 2.0 * (1.0 + w * p.x / d);
        *y = Height / 2.0 * (1.0 - h * p.y / d);
    };
    double ax = 0, ay = 0, bx = 0, by = 0;
    project(a, &ax, &ay);
    project(b, &bx, &by);
    ASSERT_LT(ax, bx);
    ASSERT_GT(ay, by) << "from the lower left to the upper right";

    DrawLine3D(a, b, Red);
    const Picture picture = ReadBackBuffer();
    const auto lit = [&](double x, double y, int reach) {
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const int px = static_cast<int>(std::floor(x)) + dx;
                const int py = static_cast<int>(std::floor(y)) + dy;
                if (picture.At(px, py) == RedPixel) {
                    return true;
                }
            }
        }
        return false;
    };
    // A step of 8 pixels across the line, either side.
    const double length = std::hypot(bx - ax, by - ay);
    const double nx = -(by - ay) / length * 8.0;
    const double ny = (bx - ax) / length * 8.0;
    for (int i = 1; i < 10; ++i) {
        const double t = i / 10.0;
        const double x = ax + (bx - ax) * t;
        const double y = ay + (by - ay) * t;
        EXPECT_TRUE(lit(x, y, 1)) << "on the line at " << x << ", " << y;
        EXPECT_FALSE(lit(x + nx, y + ny, 2)) << "beside the line at " << x + nx << ", " << y + ny;
        EXPECT_FALSE(lit(x - nx, y - ny, 2)) << "beside the line at " << x - nx << ", " << y - ny;
    }
    // Nothing beyond the end points.
    EXPECT_FALSE(lit(ax - (bx - ax) * 0.1, ay - (by - ay) * 0.1, 2));
    EXPECT_FALSE(lit(bx + (bx - ax) * 0.1, by + (by - ay) * 0.1, 2));
}

TEST_F(GraphicsDevice, TextInkStaysInItsLayoutBoxAndStandsUpright) {
    // 10-pixel Courier: at most 7 pixels an advance and a 12-pixel line.
    struct Case {
        const wchar_t* text;
        float x, y;
        int characters;
    };
    const Case cases[] = {{L"T", 100.0f, 50.0f, 1}, {L"Velmora -12.500", 300.0f, 420.0f, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        BeginFrame();
        UseScreenSpace();
        DrawString(FontSet.courierFont, GraphicsContext.context, c.text, 10.0f, c.x, c.y,
                   0xFFFFFFFF, 0);
        const Ink ink = FindInk(ReadBackBuffer(), TextInk);
        ASSERT_GT(ink.count, 4);
        const int x = static_cast<int>(c.x);
        const int y = static_cast<int>(c.y);
        EXPECT_GE(ink.left, x);
        EXPECT_GE(ink.top, y);
        EXPECT_LE(ink.left, x + 2) << "the first glyph starts at the box's left edge";
        EXPECT_LE(ink.top, y + 4) << "capitals start near the box's top";
        EXPECT_LT(ink.right, x + 7 * c.characters);
        EXPECT_LT(ink.bottom, y + 12);
    }
    // The "T" drawn first: its bar is its widest row, and at the top.
    BeginFrame();
    UseScreenSpace();
    DrawString(FontSet.courierFont, GraphicsContext.context, L"T", 10.0f, 100.0f, 50.0f, 0xFFFFFFFF,
               0);
    const Ink t = FindInk(ReadBackBuffer(), TextInk);
    ASSERT_GT(t.count, 4);
    const auto widest = std::max_element(t.perRow.begin(), t.perRow.end()) - t.perRow.begin();
    EXPECT_LE(widest, t.top + 1) << "the bar is at the top";
    EXPECT_GE(t.perRow[static_cast<size_t>(t.top)], 4);
    EXPECT_LE(t.perRow[static_cast<size_t>(t.bottom)], 2) << "the stem ends at the bottom";
    EXPECT_GE(t.bottom - t.top, 5);
}

TEST_F(GraphicsDevice, FrameShowsTheMouseTotalsAtTheirPlacesAndEndsInScreenSpace) {
    MouseMotion = MouseMotionRecord{};
    MouseMotion.X.Total = -12.5f;
    MouseMotion.Y.Total = 3.0f;
    GameState = Running;
    RenderFrame(0.0);
    // Both texts in white; nothing else on an empty scene is bright but the HUD panels (the
    // controller panel lies right of this 800-pixel window). The X total ("-12.500",
    // 7 characters) from (400 + 260, 300 - 180), the Y total ("3.000") from (720, 150).
    const Picture picture = ReadBackBuffer();
    const std::vector<bool> panels = KeyboardAndMousePixels();
    const auto inBox = [](int left, int top, int characters) {
        return [=](int x, int y) {
            return x >= left && x < left + 7 * characters && y >= top && y < top + 12;
        };
    };
    const auto xBox = inBox(660, 120, 7);
    const auto yBox = inBox(720, 150, 5);
    int inX = 0;
    int inY = 0;
    int outside = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // The performance overlay's corner, 260 by 200 pixels, has texts of its own.
            const bool overlay = x >= Width - 260 && y >= Height - 200;
            const bool panel = panels[static_cast<size_t>(y) * Width + static_cast<size_t>(x)];
            if (!overlay && TextInk(picture.At(x, y)) && !panel) {
                inX += xBox(x, y) ? 1 : 0;
                inY += yBox(x, y) ? 1 : 0;
                outside += (xBox(x, y) || yBox(x, y)) ? 0 : 1;
            }
        }
    }
    EXPECT_GT(inX, 20);
    EXPECT_GT(inY, 15);
    EXPECT_EQ(outside, 0);
    MouseMotion = MouseMotionRecord{};

    // It ends with depth testing off and the plain program: a screen-space rectangle drawn
    // next lands over a box nearer than it, at its place in pixels.
    BeginFrame();
    BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthEnabledState, 1);
    BindShaderProgram(SceneProgram);
    SceneMatrices.objectWorld = MatrixIdentity();
    Box(0.3f, Red);
    RenderFrame(0.0);
    DrawRect2D(20.0f, 20.0f, -10.0f, -10.0f, Green, White);
    EXPECT_EQ(BackBufferPixel(Width / 2, Height / 2), GreenPixel);
    EXPECT_EQ(BackBufferPixel(Width / 2 + 15, Height / 2), RedPixel);
}

TEST_F(GraphicsDevice, PauseSheetDimsTheWholeWindowWhileFramesArePaused) {
    // (state before, Escape, state after, dimmed): the pausing frame is not dimmed, the
    // resuming one is.
    struct Case {
        int32_t before;
        ButtonState escape;
        int32_t after;
        bool dimmed;
    };
    const Case cases[] = {
        {Running, Up, Running, false},
        {Running, Pressed, Paused, false},
        {Paused, Held, Paused, true},
        {Paused, Pressed, Running, true},
    };
    // Black at a quarter opacity over (0, 51, 102); the alpha written is the sheet's.
    const Pixel dimmedPixel{0, 38, 77, 64};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << int(c.escape));
        BeginFrame();
        // The frame ended in the scene's state: the sheet sets its own.
        BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthEnabledState, 1);
        BindShaderProgram(SceneProgram);
        GameState = c.before;
        EscapeKey.state = c.escape;
        UpdatePause();
        EXPECT_EQ(GameState, c.after);
        const Picture picture = ReadBackBuffer();
        int wrong = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const Pixel expected = c.dimmed ? dimmedPixel : ClearPixel;
                wrong += Near(picture.At(x, y), expected) ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0) << "corner " << picture.At(0, 0) << ", centre "
                            << picture.At(Width / 2, Height / 2);
    }
    EscapeKey.state = Up;
    GameState = Running;
}
