/*
 * Builds a disc's fan on the CPU and draws it through the shared buffers. BuildDiscVertices and
 * BuildDiscIndices fill fixed-size arrays. DrawDisc uploads both arrays, replacing the buffers'
 * contents, then draws all 120 indices under DiscWorld.
 */
#include "graphics/disc.h"
#include "graphics/blending.h"

#include <cmath>

#include "graphics/draw_primitives.h"

namespace {
constexpr double Pi = 3.141592653589793;
} // namespace

void BuildDiscVertices(Float4 color, ColorVertex (&vertices)[DiscVertexCount]) {
    vertices[0] = ColorVertex{{0.0f, 0.0f, 0.0f}, color};
    for (uint32_t k = 1; k < DiscVertexCount; ++k) {
        // The angle is rounded to single precision; its cosine and sine are taken in double.
        const auto angle = static_cast<float>(static_cast<double>(k - 1) * Pi / 20.0);
        vertices[k] = ColorVertex{{static_cast<float>(std::cos(static_cast<double>(angle))),
                                   static_cast<float>(std::sin(static_cast<double>(angle))), 0.0f},
                                  color};
    }
}

void BuildDiscIndices(uint32_t (&indices)[DiscIndexCount]) {
    uint32_t n = 0;
    // These are 39 triangles; with the closing one below, that makes 40 triangles and 120 indices.
    for (uint32_t k = 1; k <= 39; ++k) {
        indices[n++] = k;
        indices[n++] = k + 1;
        indices[n++] = 0;
    }
    // The closing triangle joins back to vertex 1 rather than using vertex 41.
    indices[n++] = 40;
    indices[n++] = 1;
    indices[n] = 0;
}

Matrix4 DiscWorld(float rx, float ry, float cx, float cy) {
    // For example, rx = 10 and cx = 100 take the unit point (1, 0) to (-10, 0) and then to (90,
    // cy).
    return MatrixMultiply(MatrixScaling(-rx, ry, 1.0f), MatrixTranslation(cx, cy, 0.0f));
}

void DrawDisc(float rx, float ry, float cx, float cy, GpuContext* context, GpuBuffer* vertexBuffer,
              GpuBuffer* indexBuffer, GpuBuffer* constantBuffer, Float4 vertexColor, Float4 tint) {
    ColorVertex vertices[DiscVertexCount];
    BuildDiscVertices(vertexColor, vertices);
    WriteDiscard(context, vertexBuffer, vertices, sizeof vertices);
    uint32_t indices[DiscIndexCount];
    BuildDiscIndices(indices);
    WriteDiscard(context, indexBuffer, indices, sizeof indices);
    SetDrawConstants(DiscWorld(rx, ry, cx, cy), SceneMatrices.screenView,
                     SceneMatrices.screenProjection, context, constantBuffer, tint);
    SetPrimitiveTopology(context, PrimitiveTopology::TriangleList);
    // Blending is chosen from the product of the two alphas, which is the alpha the vertex stage
    // gives every vertex.
    UseBlendingFor(context, vertexColor.w * tint.w);
    GpuDrawIndexed(context, DiscIndexCount, 0, 0);
}
