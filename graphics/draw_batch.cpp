/*
 * Holds one pending draw in a static record and sends it out through DrawPending. AddToDrawBatch
 * appends vertices and rebases indices. It first flushes the pending draw when anything that must
 * be shared differs or the capacity would overflow. With no batch open, it draws at once. Begin
 * and End both flush before changing the open flag, so no addition spans two batches.
 */
#include "graphics/draw_batch.h"

#include <algorithm>
#include <cstring>

#include "graphics/blending.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/graphics_context.h"

namespace {
constexpr Float4 White{1.0f, 1.0f, 1.0f, 1.0f};

// The open batch: what its pending draw is made of.
struct DrawBatchRecord {
    bool open = false;
    PrimitiveTopology topology = PrimitiveTopology::TriangleList;
    bool indexed = false;
    // Set from the first addition of a run. Later additions must match it, so opaque and
    // translucent geometry never share a draw, which would blend the opaque part.
    bool translucent = false;
    float alpha = 1.0f;
    Matrix4 world{};
    Matrix4 view{};
    Matrix4 projection{};
    size_t vertexCount = 0;
    size_t indexCount = 0;
    ColorVertex vertices[DrawVertexCapacity];
    uint32_t indices[DrawIndexCapacity];
} Batch;

void DrawPending() {
    DrawBatchRecord& b = Batch;
    if (b.vertexCount == 0) {
        return;
    }
    GpuContext* context = GraphicsContext.context;
    // The indices are uploaded only for an indexed run, and only after the vertex upload
    // succeeded.
    const bool copied = WriteDiscard(context, DrawBuffers.vertexBuffer, b.vertices,
                                     b.vertexCount * sizeof(ColorVertex)) &&
                        (!b.indexed || WriteDiscard(context, DrawBuffers.indexBuffer, b.indices,
                                                    b.indexCount * sizeof(uint32_t)));
    if (copied) {
        SetDrawConstants(b.world, b.view, b.projection, context, DrawBuffers.constantBuffer, White);
        SetPrimitiveTopology(context, b.topology);
        UseBlendingFor(context, b.alpha);
        if (b.indexed) {
            GpuDrawIndexed(context, static_cast<uint32_t>(b.indexCount), 0, 0);
        } else {
            GpuDraw(context, static_cast<uint32_t>(b.vertexCount), 0);
        }
    }
    // The counts are reset even when an upload failed, so a failed run is dropped, not retried.
    // alpha goes back to 1 so the next run's minimum starts fresh.
    b.vertexCount = 0;
    b.indexCount = 0;
    b.alpha = 1.0f;
}

bool SameMatrix(const Matrix4& a, const Matrix4& b) {
    // This is a byte comparison, so 0.0 and -0.0 count as different and force a flush.
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

void BeginDrawBatch() {
    DrawPending();
    Batch.open = true;
}

void EndDrawBatch() {
    DrawPending();
    Batch.open = false;
}

bool DrawBatchOpen() {
    return Batch.open;
}

void AddToDrawBatch(PrimitiveTopology topology, const Matrix4& world, const Matrix4& view,
                    const Matrix4& projection, const ColorVertex* vertices, size_t vertexCount,
                    const uint32_t* indices, size_t indexCount, float alpha) {
    DrawBatchRecord& b = Batch;
    const bool indexed = indices != nullptr;
    // An addition larger than either capacity is dropped without drawing, and the pending run is
    // left as it was.
    if (vertexCount > DrawVertexCapacity || indexCount > DrawIndexCapacity) {
        return;
    }
    // For example, with 510 vertices pending, a 4-vertex rectangle would make 514, which exceeds
    // 512, so the 510 are drawn first.
    if (b.vertexCount > 0 &&
        (topology != b.topology || indexed != b.indexed || (alpha < 1.0f) != b.translucent ||
         b.vertexCount + vertexCount > DrawVertexCapacity ||
         b.indexCount + indexCount > DrawIndexCapacity || !SameMatrix(world, b.world) ||
         !SameMatrix(view, b.view) || !SameMatrix(projection, b.projection))) {
        DrawPending();
    }
    if (b.vertexCount == 0) {
        b.topology = topology;
        b.indexed = indexed;
        b.translucent = alpha < 1.0f;
        b.world = world;
        b.view = view;
        b.projection = projection;
    }
    // New indices are offset by the vertices already held. For example, with 4 vertices pending,
    // the rectangle indices 0, 2, 1 become 4, 6, 5.
    const auto base = static_cast<uint32_t>(b.vertexCount);
    std::copy(vertices, vertices + vertexCount, b.vertices + b.vertexCount);
    for (size_t i = 0; i < indexCount; ++i) {
        b.indices[b.indexCount + i] = indices[i] + base;
    }
    b.vertexCount += vertexCount;
    b.indexCount += indexCount;
    // The run keeps its smallest alpha, which is what UseBlendingFor expects.
    b.alpha = std::min(b.alpha, alpha);
    // With no batch open, the addition is drawn immediately, so callers get the same behaviour as
    // a direct draw.
    if (!b.open) {
        DrawPending();
    }
}

Float3 PlacePoint(const Float3& p, const Matrix4& m) {
    // The point is a row vector times the matrix, with the translation taken from row 3.
    return Float3{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                  p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                  p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Float4 TintedColor(const Float4& color, const Float4& tint) {
    // Each channel is multiplied separately.
    return Float4{color.x * tint.x, color.y * tint.y, color.z * tint.z, color.w * tint.w};
}
