#pragma once
// The three dynamic buffers every draw goes through, the constants of one draw, and the
// sixth start-up stage that creates the buffers and gives the scene matrices their values.
#include <cstdint>

#include "math/matrices.h"
#include "platform/gpu.h"
#include "platform/status.h"

inline constexpr uint32_t DrawVertexCapacity = 512;
inline constexpr uint32_t DrawIndexCapacity = 512;

struct DrawBuffersRecord {
    GpuBuffer* vertexBuffer = nullptr;   // DrawVertexCapacity ColorVertex
    GpuBuffer* indexBuffer = nullptr;    // DrawIndexCapacity unsigned 32-bit indices
    GpuBuffer* constantBuffer = nullptr; // one DrawConstants
};

extern DrawBuffersRecord DrawBuffers;

// The constants of one draw as the vertex shader reads them at constant-buffer slot 0: each
// matrix stored transposed, so the buffer holds the columns of the row-major matrix one
// after the other.
struct DrawConstants {
    Matrix4 world;
    Matrix4 view;
    Matrix4 projection;
    Float4 tint; // r, g, b, a
};

static_assert(sizeof(DrawConstants) == 208);

DrawConstants MakeDrawConstants(const Matrix4& world, const Matrix4& view,
                                const Matrix4& projection, Float4 tint);

// Binds the vertex buffer (slot 0, stride 28, offset 0), the index buffer (32-bit, offset 0)
// and the constant buffer (slot 0).
void BindDrawBuffers();

// The scene matrices at start: identity worlds, the view from (0, 0, -1) toward the origin,
// the perspective of the window's aspect ratio and the orthographic screen projection.
void SetStartingMatrices(float aspectRatio, float windowWidth, float windowHeight);

// Creates and binds the three buffers and sets the starting matrices. 0, or LastStatus after
// a reported failure.
Status LoadStartingGraphics();
