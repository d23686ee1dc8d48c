#include "graphics/frame.h"

#include "graphics/color_vertex.h"
#include "graphics/controller_panel.h"
#include "graphics/device.h"
#include "graphics/draw_batch.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/fonts.h"
#include "graphics/keyboard_panel.h"
#include "graphics/mouse_panel.h"
#include "graphics/performance_overlay.h"
#include "graphics/shader_programs.h"
#include "services/mouse_motion.h"
#include "services/settings.h"
#include "simulation/marker.h"
#include "simulation/physics_world.h"

namespace {
constexpr Float4 White{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Float4 Black{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Float4 MarkerColor{2.0f, 1.0f, 1.0f, 1.0f};
constexpr Float4 PlayerColor{1.0f, 1.1f, 1.5f, 1.0f};
constexpr float TextSize = 10.0f;
constexpr uint32_t TextColor = 0xFFFFFFFF;

// The ground: a 2 x 2 grid of 2-unit squares, and a post under the marker.
constexpr Float3 GroundLines[7][2] = {
    {{-2.0f, 0.0f, -2.0f}, {-2.0f, 0.0f, 2.0f}}, {{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 2.0f}},
    {{2.0f, 0.0f, -2.0f}, {2.0f, 0.0f, 2.0f}},   {{-2.0f, 0.0f, -2.0f}, {2.0f, 0.0f, -2.0f}},
    {{-2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}},   {{-2.0f, 0.0f, 2.0f}, {2.0f, 0.0f, 2.0f}},
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},
};

void SceneBox(float hx, float hy, float hz, Float4 vertexColor) {
    DrawBox(hx, hy, hz, GraphicsContext.context, DrawBuffers.vertexBuffer, DrawBuffers.indexBuffer,
            DrawBuffers.constantBuffer, vertexColor, White);
}

void DrawScene() {
    // The marker where the simulation step turned it and placed its body.
    SceneMatrices.objectWorld = MarkerWorldMatrix();
    const size_t count = PhysicsBodies.size();
    if (count > MarkerBodyIndex) {
        SceneBox(0.15f, 0.15f, 0.15f, MarkerColor);
    }
    if (count > WallBodyIndex) {
        SceneMatrices.objectWorld = BodyWorldMatrix(*PhysicsBodies[WallBodyIndex]);
        SceneBox(0.3f, 2.0f, 5.0f, White);
    }
    // The falling cubes lie between the wall and the player, who is last.
    for (size_t i = HighCubeBodyIndex; i + 1 < count; ++i) {
        SceneMatrices.objectWorld = BodyWorldMatrix(*PhysicsBodies[i]);
        SceneBox(0.3f, 0.3f, 0.3f, White);
    }
    if (PlayerBody != nullptr) {
        SceneMatrices.objectWorld = BodyWorldMatrix(*PlayerBody);
        SceneBox(0.15f, 0.3f, 0.15f, PlayerColor);
    }
    // The ground lines share their constants: one draw.
    BeginDrawBatch();
    for (const auto& line : GroundLines) {
        DrawLine3D(line[0], line[1], Black);
    }
    EndDrawBatch();
}

void DrawMouseReadout(float total, int32_t offsetX, int32_t offsetY) {
    FormatTextBuffer(L"%.3f", static_cast<double>(total));
    DrawString(FontSet.courierFont, GraphicsContext.context, TextBuffer, TextSize,
               ReadoutPosition(Settings.WindowWidth, offsetX),
               ReadoutPosition(Settings.WindowHeight, offsetY), TextColor, 0);
}
} // namespace

Status BeginFrame() {
    static constexpr float ClearColor[4] = {0.0f, 0.2f, 0.4f, 0.0f};
    ClearRenderTargetView(GraphicsContext.context, GraphicsContext.renderTargetView, ClearColor);
    ClearDepthView(GraphicsContext.context, GraphicsContext.depthStencilView, 1.0f);
    BindDrawBuffers();
    return StatusOk;
}

float ReadoutPosition(int32_t windowSize, int32_t offset) {
    return static_cast<float>(windowSize / 2 + offset);
}

void RebindAfterText() {
    BindVertexBuffer(GraphicsContext.context, 0, DrawBuffers.vertexBuffer, ColorVertexStride, 0);
    BindShaderProgram(PlainProgram);
}

void RenderFrame(double /*delta*/) {
    BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthEnabledState, 1);
    BindShaderProgram(SceneProgram);
    DrawScene();

    BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthDisabledState, 1);
    BindShaderProgram(PlainProgram);
    DrawKeyboardPanel(0.0f, 300.0f);
    DrawMousePanel(90.0f, 330.0f);

    // The mouse totals: X left of the mouse picture, Y below it.
    BeginTextBatch(GraphicsContext.context);
    DrawMouseReadout(MouseMotion.X.Total, 260, -180);
    DrawMouseReadout(MouseMotion.Y.Total, 320, -150);
    EndTextBatch(GraphicsContext.context);
    RebindAfterText();

    // Later elements of the controller panel cover earlier ones at the same depth only with
    // depth testing off; the text drawing above is not relied on to have kept it off.
    BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthDisabledState, 1);
    DrawControllerPanel(0.0f, 300.0f);
    // The performance overlay at the bottom-right corner of the centred screen space.
    DrawPerformanceOverlay(static_cast<float>(Settings.WindowWidth * 0.5),
                           static_cast<float>(-Settings.WindowHeight * 0.5));
    RebindAfterText();
}
