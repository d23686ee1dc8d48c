#pragma once
// Runs of small draws gathered into one upload and draw. While a batch is open, DrawLine2D,
// DrawRect2D and DrawLine3D add their geometry to it instead of drawing at once; consecutive
// additions with the same topology, constants and blending go out as one draw when one of
// those changes, when the draw buffers are full, and at EndDrawBatch. Nothing else draws while
// a batch is open.
//
// A draw's triangles and lines are rasterised one by one in order, so a run drawn as one gives
// the picture the separate draws gave, provided each vertex comes out of the vertex stage as
// it did: screen shapes are placed on the CPU with the products and sums the vertex stage
// makes and drawn under an identity world (exact there), the tint is folded into the vertex
// colours, and world lines keep the constants they share.
#include <cstddef>
#include <cstdint>

#include "graphics/color_vertex.h"
#include "math/matrices.h"
#include "platform/gpu.h"

void BeginDrawBatch();
// Draws what the batch holds and closes it.
void EndDrawBatch();
bool DrawBatchOpen();

// Adds vertices drawn with topology under (world, view, projection) and a white tint; indices
// (nullptr for a draw without them) count from the first of these vertices. alpha is the
// smallest alpha of the colours, which decides blending. A batch whose vertices or indices
// cannot be copied to the draw buffers is not drawn.
void AddToDrawBatch(PrimitiveTopology topology, const Matrix4& world, const Matrix4& view,
                    const Matrix4& projection, const ColorVertex* vertices, size_t vertexCount,
                    const uint32_t* indices, size_t indexCount, float alpha);

// p x M for a point with w = 1, summed in the order the vertex stage's product runs.
Float3 PlacePoint(const Float3& p, const Matrix4& m);

// The colour the vertex stage gives a vertex of colour under tint.
Float4 TintedColor(const Float4& color, const Float4& tint);
