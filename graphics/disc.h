#pragma once
// A filled ellipse in screen space: a fan of 40 triangles around its centre.
#include <cstdint>

#include "graphics/color_vertex.h"
#include "math/matrices.h"
#include "platform/gpu.h"

inline constexpr uint32_t DiscVertexCount = 42;
inline constexpr uint32_t DiscIndexCount = 120;

// Vertex 0 is the centre; vertex k (1 to 41) lies on the unit circle at (k - 1) * pi / 20,
// so vertex 41 repeats vertex 1 and is never referenced. All in one colour.
void BuildDiscVertices(Float4 color, ColorVertex (&vertices)[DiscVertexCount]);
// Triangles (k, k + 1, 0) for k = 1 to 39, then (40, 1, 0): counter-clockwise in the
// circle's own frame.
void BuildDiscIndices(uint32_t (&indices)[DiscIndexCount]);
// Scale by (-rx, ry), then move to (cx, cy): the mirror makes the fan clockwise on screen,
// so it survives back-face culling.
Matrix4 DiscWorld(float rx, float ry, float cx, float cy);

// Draws the disc of radii (rx, ry) pixels around (cx, cy) in screen space with the given
// vertex colour and tint. Its uploads replace whatever the buffers held.
void DrawDisc(float rx, float ry, float cx, float cy, GpuContext* context, GpuBuffer* vertexBuffer,
              GpuBuffer* indexBuffer, GpuBuffer* constantBuffer, Float4 vertexColor, Float4 tint);
