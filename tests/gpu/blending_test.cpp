// Opaque draws go through a state with blending off, translucent ones through the alpha-blend
// state: on the device as the program sets it up, a frame of every kind of draw gives the same
// pixels as with the alpha-blend state for everything, as the program drew before.
#include <gtest/gtest.h>

#include "gpu/panel_device.h"
#include "graphics/controller_panel.h"
#include "graphics/disc.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/draw_primitives_2d.h"
#include "graphics/graphics_context.h"
#include "graphics/keyboard_panel.h"
#include "graphics/mouse_panel.h"
#include "graphics/shader_programs.h"
#include "input/input_state.h"
#include "math/matrices.h"

namespace {
constexpr Float4 White{1.0f, 1.0f, 1.0f, 1.0f};

// Opaque and translucent draws of every primitive, overlapping, some colours above 1 (they
// saturate), the HUD panels with keys in every state, a half-transparent sheet last.
Frame DrawEveryKind() {
    BeginScreenSpaceFrame();
    SceneMatrices.objectWorld = MatrixTranslation(-500.0f, 200.0f, 0.5f);
    SceneMatrices.view = SceneMatrices.screenView;
    SceneMatrices.projection = SceneMatrices.screenProjection;
    GraphicsContextRecord& g = GraphicsContext;
    DrawBox(80.0f, 60.0f, 0.1f, g.context, DrawBuffers.vertexBuffer, DrawBuffers.indexBuffer,
            DrawBuffers.constantBuffer, Float4{1.7f, 0.3f, 0.2f, 1.0f}, White);
    SceneMatrices.objectWorld = MatrixTranslation(-450.0f, 170.0f, 0.5f);
    DrawBox(80.0f, 60.0f, 0.1f, g.context, DrawBuffers.vertexBuffer, DrawBuffers.indexBuffer,
            DrawBuffers.constantBuffer, Float4{0.2f, 0.9f, 0.4f, 0.6f}, White);
    DrawLine3D(Float3{-700.0f, -100.0f, 0.5f}, Float3{-300.0f, 50.0f, 0.5f},
               Float4{0.0f, 0.0f, 0.0f, 1.0f});
    DrawRect2D(200.0f, 54.0f, 100.0f, -400.0f, Float4{0.0f, 0.0f, 0.0f, 0.2f}, White);
    DrawLine2D(10.0f, 100.0f, -300.0f, 257.0f, -300.0f, Float4{0.8f, 0.2f, 0.0f, 1.0f},
               Float4{0.8f, 0.2f, 0.0f, 1.0f}, White);
    DrawLine2D(7.0f, 90.0f, -380.0f, 310.0f, -250.0f, Float4{1.0f, 0.06f, 0.6f, 1.0f},
               Float4{0.0f, 0.5f, 1.0f, 0.5f}, White);
    DrawRectOutline2D(200.0f, 10.0f, 100.0f, -320.0f, 1.0f, Float4{0.0f, 0.73f, 0.73f, 1.0f},
                      White);
    DrawRectOutline2D(120.0f, 40.0f, 150.0f, -360.0f, 3.0f, Float4{1.0f, 1.0f, 0.0f, 0.5f}, White);
    DrawDisc(30.0f, 20.0f, 500.0f, 100.0f, g.context, DrawBuffers.vertexBuffer,
             DrawBuffers.indexBuffer, DrawBuffers.constantBuffer, White,
             Float4{0.3f, 0.6f, 0.9f, 1.0f});
    DrawDisc(30.0f, 20.0f, 520.0f, 110.0f, g.context, DrawBuffers.vertexBuffer,
             DrawBuffers.indexBuffer, DrawBuffers.constantBuffer, White,
             Float4{0.9f, 0.1f, 0.1f, 0.3f});
    // Keys in every state light their caps in four colours.
    const ButtonState states[] = {Pressed, Held, Released, Up};
    for (size_t i = 0; i < KeyboardKeys.size(); ++i) {
        if (KeyboardKeys[i] != nullptr) {
            KeyboardKeys[i]->state = states[i % 4];
        }
    }
    DrawKeyboardPanel(0.0f, 300.0f);
    DrawMousePanel(90.0f, 330.0f);
    BindDrawBuffers();
    BindShaderProgram(PlainProgram);
    DrawControllerPanel(0.0f, 300.0f);
    // The pause sheet: black at a quarter over the left half.
    DrawRect2D(800.0f, 900.0f, -800.0f, -450.0f, Float4{0.0f, 0.0f, 0.0f, 0.25f}, White);
    return ReadFrame();
}

class Blending : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(StartPanelDevice()) << "no device"; }
    void TearDown() override { StopPanelDevice(); }
};

TEST_F(Blending, OpaqueDrawsWithoutBlendingGiveTheSamePixelsAsBlendingEverything) {
    ASSERT_NE(GraphicsContext.opaqueBlendState, nullptr);
    const Frame chosen = DrawEveryKind();

    // As before: the alpha-blend state for everything.
    GpuBlendState* opaque = GraphicsContext.opaqueBlendState;
    GraphicsContext.opaqueBlendState = nullptr;
    const Frame blended = DrawEveryKind();
    GraphicsContext.opaqueBlendState = opaque;

    ASSERT_EQ(chosen.rgba.size(), blended.rgba.size());
    size_t differing = 0;
    size_t first = chosen.rgba.size();
    for (size_t i = 0; i < chosen.rgba.size(); ++i) {
        if (chosen.rgba[i] != blended.rgba[i]) {
            first = std::min(first, i);
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0u) << "first at pixel " << first / 4;
    // The translucent draws did blend: the sheet darkened the left half's background.
    EXPECT_NE(chosen.AtPixel(10, 10), chosen.AtPixel(1590, 10));
}
} // namespace
