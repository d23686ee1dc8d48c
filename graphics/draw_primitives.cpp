/*
 * Immediate draws through the shared buffers. Each one uploads with WriteDiscard, sets the
 * constants, topology and blending, and then draws, so every call replaces what the buffers held
 * before. DrawRect2D and DrawLine3D hand their geometry to AddToDrawBatch instead when a batch is
 * open.
 */
#include "graphics/draw_primitives.h"
#include "graphics/blending.h"

#include <cstdint>
#include <cstring>

#include "graphics/color_vertex.h"
#include "graphics/device.h"
#include "graphics/draw_batch.h"
#include "graphics/draw_buffers.h"

namespace {
constexpr Float4 White{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

bool WriteDiscard(GpuContext* context, GpuBuffer* buffer, const void* data, size_t bytes) {
    void* mapped = nullptr;
    // On a failed map this returns false and copies nothing.
    if (MapGpuBufferDiscard(context, buffer, &mapped) < 0) {
        return false;
    }
    // The caller must keep bytes within the buffer's size. AddToDrawBatch ensures this against the
    // two capacities.
    std::memcpy(mapped, data, bytes);
    UnmapGpuBuffer(context, buffer);
    return true;
}

Status SetDrawConstants(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                        GpuContext* context, GpuBuffer* constantBuffer, Float4 tint) {
    void* mapped = nullptr;
    const Status status = MapGpuBufferDiscard(context, constantBuffer, &mapped);
    if (status < 0) {
        return status;
    }
    // The matrices are transposed into their shader layout before the copy.
    const DrawConstants constants = MakeDrawConstants(world, view, projection, tint);
    std::memcpy(mapped, &constants, sizeof constants);
    UnmapGpuBuffer(context, constantBuffer);
    return StatusOk;
}

void DrawBox(float hx, float hy, float hz, GpuContext* context, GpuBuffer* vertexBuffer,
             GpuBuffer* indexBuffer, GpuBuffer* constantBuffer, Float4 vertexColor, Float4 tint) {
    // Vertices 0 to 3 form the -hz face and 4 to 7 the +hz face, each going round from (-hx, -hy).
    const ColorVertex vertices[8] = {
        {{-hx, -hy, -hz}, vertexColor}, {{hx, -hy, -hz}, vertexColor}, {{hx, hy, -hz}, vertexColor},
        {{-hx, hy, -hz}, vertexColor},  {{-hx, -hy, hz}, vertexColor}, {{hx, -hy, hz}, vertexColor},
        {{hx, hy, hz}, vertexColor},    {{-hx, hy, hz}, vertexColor},
    };
    WriteDiscard(context, vertexBuffer, vertices, sizeof vertices);
    // Twelve triangles, two for each face of the box.
    static constexpr uint32_t Indices[36] = {0, 3, 2, 0, 2, 1, 0, 4, 7, 0, 7, 3, 0, 1, 5, 0, 5, 4,
                                             6, 2, 3, 6, 3, 7, 6, 5, 1, 6, 1, 2, 6, 4, 5, 6, 7, 4};
    WriteDiscard(context, indexBuffer, Indices, sizeof Indices);
    SetDrawConstants(SceneMatrices.objectWorld, SceneMatrices.view, SceneMatrices.projection,
                     context, constantBuffer, tint);
    SetPrimitiveTopology(context, PrimitiveTopology::TriangleList);
    UseBlendingFor(context, vertexColor.w * tint.w);
    GpuDrawIndexed(context, 36, 0, 0);
}

namespace {
// A rectangle's corners from its own origin, and its two triangles.
struct RectShape {
    ColorVertex vertices[4];
};
// In the rectangle's own frame, 0, 2, 1 runs (0, 0), (w, h), (w, 0), which is clockwise for
// positive sizes. Since placement only translates, the winding stays clockwise on screen and
// survives culling.
constexpr uint32_t RectIndices[6] = {0, 2, 1, 0, 3, 2};

RectShape RectCorners(float width, float height, Float4 color) {
    return RectShape{{
        {{0.0f, 0.0f, 0.0f}, color},
        {{width, 0.0f, 0.0f}, color},
        {{width, height, 0.0f}, color},
        {{0.0f, height, 0.0f}, color},
    }};
}
} // namespace

void DrawRect(float width, float height, float x, float y, GpuContext* context,
              GpuBuffer* vertexBuffer, GpuBuffer* indexBuffer, GpuBuffer* constantBuffer,
              Float4 vertexColor, Float4 tint) {
    const RectShape rect = RectCorners(width, height, vertexColor);
    // The corners are uploaded relative to the rectangle's own origin; the translation world
    // matrix places them.
    WriteDiscard(context, vertexBuffer, rect.vertices, sizeof rect.vertices);
    WriteDiscard(context, indexBuffer, RectIndices, sizeof RectIndices);
    SetDrawConstants(MatrixTranslation(x, y, 0.0f), SceneMatrices.screenView,
                     SceneMatrices.screenProjection, context, constantBuffer, tint);
    SetPrimitiveTopology(context, PrimitiveTopology::TriangleList);
    UseBlendingFor(context, vertexColor.w * tint.w);
    GpuDrawIndexed(context, 6, 0, 0);
}

void DrawRect2D(float width, float height, float x, float y, Float4 vertexColor, Float4 tint) {
    if (DrawBatchOpen()) {
        // Placing the corners on the CPU lets every batched rectangle share the identity world.
        // For example, the corner (10, 5) of a rectangle at (100, 20) becomes (110, 25).
        const Matrix4 world = MatrixTranslation(x, y, 0.0f);
        const Float4 color = TintedColor(vertexColor, tint);
        RectShape rect = RectCorners(width, height, color);
        for (ColorVertex& corner : rect.vertices) {
            corner.position = PlacePoint(corner.position, world);
        }
        AddToDrawBatch(PrimitiveTopology::TriangleList, MatrixIdentity(), SceneMatrices.screenView,
                       SceneMatrices.screenProjection, rect.vertices, 4, RectIndices, 6, color.w);
        return;
    }
    DrawRect(width, height, x, y, GraphicsContext.context, DrawBuffers.vertexBuffer,
             DrawBuffers.indexBuffer, DrawBuffers.constantBuffer, vertexColor, tint);
}

void DrawLine3D(Float3 a, Float3 b, Float4 color) {
    GpuContext* context = GraphicsContext.context;
    const ColorVertex vertices[2] = {{a, color}, {b, color}};
    if (DrawBatchOpen()) {
        // Lines keep their real matrices, so consecutive lines under the same matrices join one
        // run.
        AddToDrawBatch(PrimitiveTopology::LineList, SceneMatrices.gridWorld, SceneMatrices.view,
                       SceneMatrices.projection, vertices, 2, nullptr, 0, color.w);
        return;
    }
    WriteDiscard(context, DrawBuffers.vertexBuffer, vertices, sizeof vertices);
    // The colour is already in the vertices, so the tint is white.
    SetDrawConstants(SceneMatrices.gridWorld, SceneMatrices.view, SceneMatrices.projection, context,
                     DrawBuffers.constantBuffer, White);
    SetPrimitiveTopology(context, PrimitiveTopology::LineList);
    UseBlendingFor(context, color.w);
    GpuDraw(context, 2, 0);
}
