/*
 * Defines the HUD shape set and the transforms and draws that the input panels share. BeginPanel
 * uploads the shape set and stores the panel transform in SceneMatrices.objectWorld, and both draw
 * functions read that transform. DrawPanelElement draws the uploaded unit quad once per call, with
 * the element-then-panel world and the tint in the constants. DrawPanelElements overwrites the
 * buffers with quads placed on the CPU, so BeginPanel must run again before any later
 * DrawPanelElement.
 */
#include "graphics/hud_shapes.h"
#include "graphics/blending.h"

#include <algorithm>

#include "graphics/draw_batch.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/graphics_context.h"

namespace {
constexpr Float4 White{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

// The silhouette's six triangles fan mostly from vertex 4, with the last two fanning from vertex
// 11.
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

// Up and any value above Released fall to the default white.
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

// Example: PanelTransform(0, 300) maps panel point (0.01, 0.02) to pixels (22, 344).
Matrix4 PanelTransform(float x, float y) {
    return MatrixMultiply(MatrixScaling(PanelScale, PanelScale, 1.0f),
                          MatrixTranslation(x, y, 0.0f));
}

// Example: w 0.02, h 0.03 at (0.1, 0) sends the quad corner (0.5, 1) to (0.11, 0.03).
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
    // This replaces the scene's object world; the elements drawn next read it as the panel
    // transform.
    SceneMatrices.objectWorld = PanelTransform(x, y);
}

void DrawPanelElement(const HudElement& element, Float4 tint) {
    GpuContext* context = GraphicsContext.context;
    SetDrawConstants(ElementWorld(element, SceneMatrices.objectWorld), SceneMatrices.screenView,
                     SceneMatrices.screenProjection, context, DrawBuffers.constantBuffer, tint);
    // The shape set's vertices are opaque white: the tint decides.
    UseBlendingFor(context, tint.w);
    // Only the unit quad's six indices are drawn, never the silhouette.
    GpuDrawIndexed(context, UnitQuadIndexCount, UnitQuadStartIndex, 0);
}

namespace {
// Elements a draw of DrawPanelElements holds: four vertices and six indices each.
constexpr size_t ElementsPerDraw =
    std::min(DrawVertexCapacity / 4, DrawIndexCapacity / UnitQuadIndexCount);

} // namespace

void DrawPanelElements(const HudElement* elements, const Float4* tints, size_t count) {
    GpuContext* context = GraphicsContext.context;
    // The panel transform is copied once, before the buffers and constants are rewritten.
    const Matrix4 panel = SceneMatrices.objectWorld;
    constexpr Float4 NoTint{1.0f, 1.0f, 1.0f, 1.0f};
    // Example: with count at twice ElementsPerDraw plus one, there are three draws, and the last
    // holds one element.
    for (size_t first = 0; first < count; first += ElementsPerDraw) {
        const size_t n = std::min(ElementsPerDraw, count - first);
        ColorVertex vertices[ElementsPerDraw * 4];
        uint32_t indices[ElementsPerDraw * UnitQuadIndexCount];
        // One translucent element makes the whole batch count as translucent.
        float alpha = 1.0f;
        for (size_t e = 0; e < n; ++e) {
            const Matrix4 world = ElementWorld(elements[first + e], panel);
            const Float4 tint = tints[first + e];
            for (size_t v = 0; v < 4; ++v) {
                const ColorVertex& corner = HudShapeSet.vertices[v];
                vertices[e * 4 + v] = ColorVertex{PlacePoint(corner.position, world),
                                                  TintedColor(corner.color, tint)};
                alpha = std::min(alpha, corner.color.w * tint.w);
            }
            for (size_t i = 0; i < UnitQuadIndexCount; ++i) {
                // Each quad's indices are shifted by four per earlier element in the batch, so
                // element 2 uses vertices 8 to 11.
                indices[e * UnitQuadIndexCount + i] =
                    HudShapeSet.indices[UnitQuadStartIndex + i] + static_cast<uint32_t>(e * 4);
            }
        }
        // A batch whose geometry did not reach the buffers is not drawn: its draw would read
        // indices and vertices that nothing wrote there.
        const bool vertexCopied =
            WriteDiscard(context, DrawBuffers.vertexBuffer, vertices, n * 4 * sizeof(ColorVertex));
        const bool indexCopied = WriteDiscard(context, DrawBuffers.indexBuffer, indices,
                                              n * UnitQuadIndexCount * sizeof(uint32_t));
        if (!vertexCopied || !indexCopied) {
            continue;
        }
        // The placement and the tint are already in the vertices, so the constants carry identity
        // and white.
        SetDrawConstants(MatrixIdentity(), SceneMatrices.screenView, SceneMatrices.screenProjection,
                         context, DrawBuffers.constantBuffer, NoTint);
        UseBlendingFor(context, alpha);
        // Indices start at 0 because the discard write put this batch's geometry at the start of
        // both buffers.
        GpuDrawIndexed(context, static_cast<uint32_t>(n * UnitQuadIndexCount), 0, 0);
    }
}
