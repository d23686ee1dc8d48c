#pragma once
// The draw primitives: each writes its vertices, indices and constants into the shared
// dynamic buffers with discard mapping and draws at once.
#include <cstddef>

#include "math/matrices.h"
#include "platform/gpu.h"
#include "platform/status.h"

// Writes bytes to the start of buffer through discard mapping; when the mapping fails the
// copy is skipped and the buffer keeps its old content. True when the bytes were copied.
bool WriteDiscard(GpuContext* context, GpuBuffer* buffer, const void* data, size_t bytes);

// Writes one DrawConstants (the three matrices transposed, then the tint). Returns the
// mapping's status; nothing is written when it fails.
Status SetDrawConstants(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                        GpuContext* context, GpuBuffer* constantBuffer, Float4 tint);

// A box of half-extents (hx, hy, hz) around the origin of SceneMatrices.objectWorld, seen
// through view and projection; each face's triangles run clockwise seen from outside.
void DrawBox(float hx, float hy, float hz, GpuContext* context, GpuBuffer* vertexBuffer,
             GpuBuffer* indexBuffer, GpuBuffer* constantBuffer, Float4 vertexColor, Float4 tint);

// A screen-space rectangle from (x, y) to (x + width, y + height): pixels from the window's
// centre, y upward.
void DrawRect(float width, float height, float x, float y, GpuContext* context,
              GpuBuffer* vertexBuffer, GpuBuffer* indexBuffer, GpuBuffer* constantBuffer,
              Float4 vertexColor, Float4 tint);
// DrawRect on the main context and DrawBuffers.
void DrawRect2D(float width, float height, float x, float y, Float4 vertexColor, Float4 tint);

// A world-space line in one colour, through gridWorld, view and projection.
void DrawLine3D(Float3 a, Float3 b, Float4 color);
