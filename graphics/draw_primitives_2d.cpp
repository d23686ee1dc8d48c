/*
 * Draws screen-space bands of a given thickness and rectangle outlines made of four bands.
 * DrawLine2D builds a two-triangle band along the x axis from the origin, turns it by the
 * segment's angle and moves it to the start point. With a draw batch open it places the corners on
 * the CPU and adds them to the batch. Otherwise it writes them to the shared buffers and draws at
 * once. DrawRectOutline2D only calls DrawLine2D.
 */
#include "graphics/draw_primitives_2d.h"
#include "graphics/blending.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/color_vertex.h"
#include "graphics/draw_batch.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/graphics_context.h"

void DrawLine2D(float thickness, float x1, float y1, float x2, float y2, Float4 startColor,
                Float4 endColor, Float4 tint) {
    GpuContext* context = GraphicsContext.context;
    // The band is built along the x axis from the origin, then turned and moved into place.
    const float length = std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
    // Halved in double, then narrowed back to float.
    const float half = static_cast<float>(static_cast<double>(thickness) / 2.0);
    const ColorVertex vertices[4] = {
        {{0.0f, -half, 0.0f}, startColor},
        {{0.0f, half, 0.0f}, startColor},
        {{length, -half, 0.0f}, endColor},
        {{length, half, 0.0f}, endColor},
    };
    // Triangles (0,3,2) and (0,1,3) cover the band; with y up both run clockwise, e.g. (0,-h),
    // (length,h), (length,-h).
    static constexpr uint32_t Indices[6] = {0, 3, 2, 0, 1, 3};
    // Example: from (0,0) to (0,10) the angle is pi/2, so the band laid along +x ends up pointing
    // up.
    const auto angle =
        static_cast<float>(std::atan2(static_cast<double>(y2) - y1, static_cast<double>(x2) - x1));
    // The band starts at the origin, so it is turned there first and only then moved to (x1, y1).
    const Matrix4 world = MatrixMultiply(MatrixRotationZ(angle), MatrixTranslation(x1, y1, 0.0f));
    // Batched entries share one set of constants, so the world matrix and the tint are baked into
    // the vertices here.
    if (DrawBatchOpen()) {
        ColorVertex placed[4];
        for (size_t i = 0; i < 4; ++i) {
            placed[i] = {PlacePoint(vertices[i].position, world),
                         TintedColor(vertices[i].color, tint)};
        }
        // The lowest alpha either end can reach decides blending, so a band fading out at one end
        // counts as translucent.
        AddToDrawBatch(PrimitiveTopology::TriangleList, MatrixIdentity(), SceneMatrices.screenView,
                       SceneMatrices.screenProjection, placed, 4, Indices, 6,
                       std::min(startColor.w, endColor.w) * tint.w);
        return;
    }
    // Unbatched, the vertices go up unplaced; the world matrix and the tint travel in the
    // constants instead.
    WriteDiscard(context, DrawBuffers.vertexBuffer, vertices, sizeof vertices);
    WriteDiscard(context, DrawBuffers.indexBuffer, Indices, sizeof Indices);
    SetDrawConstants(world, SceneMatrices.screenView, SceneMatrices.screenProjection, context,
                     DrawBuffers.constantBuffer, tint);
    SetPrimitiveTopology(context, PrimitiveTopology::TriangleList);
    UseBlendingFor(context, std::min(startColor.w, endColor.w) * tint.w);
    GpuDrawIndexed(context, 6, 0, 0);
}

// Example: width 100, height 50 at (0,0), thickness 4: the bottom runs from (-2,0) to (102,0) and
// the right from (100,2) to (100,48).
void DrawRectOutline2D(float width, float height, float x, float y, float thickness, Float4 color,
                       Float4 tint) {
    const double half = static_cast<double>(thickness) / 2.0;
    const float right = x + width;
    const float top = y + height;
    // Narrows the double sums back to the float coordinates DrawLine2D takes.
    const auto f = [](double value) { return static_cast<float>(value); };
    DrawLine2D(thickness, f(x - half), y, f(right + half), y, color, color, tint);
    DrawLine2D(thickness, right, f(y + half), right, f(top - half), color, color, tint);
    DrawLine2D(thickness, f(right + half), top, f(x - half), top, color, color, tint);
    DrawLine2D(thickness, x, f(top - half), x, f(y + half), color, color, tint);
}
