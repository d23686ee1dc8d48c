#include "graphics/hud_shapes.h"
#include "graphics/blending.h"

#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/graphics_context.h"

namespace {
constexpr Float4 White{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

const HudShapeSetRecord HudShapeSet = {
    {
        {{-0.5f, 0.0f, 0.0f}, White},
        {{0.5f, 0.0f, 0.0f}, White},
        {{0.5f, 1.0f, 0.0f}, White},
        {{-0.5f, 1.0f, 0.0f}, White},
        {{-1.44f, -1.0f, 0.0f}, White},
        {{-1.75f, 1.0f, 0.0f}, White},
        {{-0.8f, 1.0f, 0.0f}, White},
        {{-0.56f, 0.25f, 0.0f}, White},
        {{0.56f, 0.25f, 0.0f}, White},
        {{0.8f, 1.0f, 0.0f}, White},
        {{1.75f, 1.0f, 0.0f}, White},
        {{1.44f, -1.0f, 0.0f}, White},
    },
    {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 4, 7, 8, 4, 8, 11, 11, 8, 9, 11, 9, 10},
};

Float4 ButtonStateColor(uint8_t state) {
    switch (state) {
    case Pressed:
        return Float4{0.0f, 1.0f, 0.0f, 1.0f};
    case Held:
        return Float4{0.0f, 0.0f, 1.0f, 1.0f};
    case Released:
        return Float4{1.0f, 0.0f, 0.0f, 1.0f};
    default:
        return White;
    }
}

Float4 ButtonStateColor(const KeyBinding& binding) {
    return ButtonStateColor(static_cast<uint8_t>(binding.state));
}

Matrix4 PanelTransform(float x, float y) {
    return MatrixMultiply(MatrixScaling(PanelScale, PanelScale, 1.0f),
                          MatrixTranslation(x, y, 0.0f));
}

Matrix4 ElementTransform(const HudElement& element) {
    return MatrixMultiply(MatrixScaling(element.w, element.h, 1.0f),
                          MatrixTranslation(element.ax, element.ay, 0.0f));
}

Matrix4 ElementWorld(const HudElement& element, const Matrix4& panel) {
    return MatrixMultiply(ElementTransform(element), panel);
}

void BeginPanel(float x, float y) {
    GpuContext* context = GraphicsContext.context;
    WriteDiscard(context, DrawBuffers.vertexBuffer, HudShapeSet.vertices,
                 sizeof HudShapeSet.vertices);
    WriteDiscard(context, DrawBuffers.indexBuffer, HudShapeSet.indices, sizeof HudShapeSet.indices);
    SetPrimitiveTopology(context, PrimitiveTopology::TriangleList);
    SceneMatrices.objectWorld = PanelTransform(x, y);
}

void DrawPanelElement(const HudElement& element, Float4 tint) {
    GpuContext* context = GraphicsContext.context;
    SetDrawConstants(ElementWorld(element, SceneMatrices.objectWorld), SceneMatrices.screenView,
                     SceneMatrices.screenProjection, context, DrawBuffers.constantBuffer, tint);
    // The shape set's vertices are opaque white: the tint decides.
    UseBlendingFor(context, tint.w);
    GpuDrawIndexed(context, UnitQuadIndexCount, UnitQuadStartIndex, 0);
}
