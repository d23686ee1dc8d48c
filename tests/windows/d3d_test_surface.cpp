// The text tests' target on Windows: the program's main window and Direct3D 11 device as the
// device stage sets them up, on the X server tests/windows/run-under-wine starts; pixels are
// read back from the render target.
#include "gpu/test_surface.h"
#include "gpu/test_window.h"
#include <cstring>

#include "graphics/device.h"
#include "graphics/graphics_context.h"
#include "graphics/hardware_enumeration.h"
#include "platform/gpu.h"

namespace {
int Width = 0;
int Height = 0;
} // namespace

bool StartTestSurface(int width, int height) {
    Width = width;
    Height = height;
    return ShowTestMainWindow(width, height) && EnumerateHardware() == StatusOk &&
           InitializeD3D11() == StatusOk;
}

void StopTestSurface() {
    if (GraphicsContext.swapChain != nullptr) {
        CleanD3D11();
    }
}

void ClearTestSurface() {
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ClearRenderTargetView(GraphicsContext.context, GraphicsContext.renderTargetView, black);
    // The depth buffer as each frame starts it: the device tests depth unless told otherwise.
    ClearDepthView(GraphicsContext.context, GraphicsContext.depthStencilView, 1.0f);
}

std::vector<uint8_t> ReadTestSurface() {
    std::vector<uint8_t> rgba(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4);
    ReadRenderTargetPixels(GraphicsContext.context, GraphicsContext.renderTargetView, 0, 0,
                           static_cast<uint32_t>(Width), static_cast<uint32_t>(Height),
                           rgba.data());
    return rgba;
}

GpuDevice* TestSurfaceDevice() {
    return GraphicsContext.device;
}

GpuContext* TestSurfaceContext() {
    return GraphicsContext.context;
}

namespace {
// A dynamic buffer of the interface holding bytes; null when it cannot be made or filled.
GpuBuffer* FilledBuffer(BufferBinding binding, const void* bytes, uint32_t size) {
    GpuBuffer* buffer = nullptr;
    if (CreateGpuBuffer(GraphicsContext.device, binding, size, &buffer) != StatusOk) {
        return nullptr;
    }
    void* mapped = nullptr;
    if (MapGpuBufferDiscard(GraphicsContext.context, buffer, &mapped) != StatusOk) {
        ReleaseGpuBuffer(buffer);
        return nullptr;
    }
    std::memcpy(mapped, bytes, size);
    UnmapGpuBuffer(GraphicsContext.context, buffer);
    return buffer;
}
} // namespace

void DrawTestTriangles(const void* vertices, uint32_t stride, uint32_t count, const void* constants,
                       uint32_t constantBytes) {
    GpuBuffer* vertexBuffer = FilledBuffer(BufferBinding::Vertex, vertices, stride * count);
    GpuBuffer* constantBuffer = FilledBuffer(BufferBinding::Constant, constants, constantBytes);
    if (vertexBuffer != nullptr && constantBuffer != nullptr) {
        BindVertexBuffer(GraphicsContext.context, 0, vertexBuffer, stride, 0);
        BindConstantBuffer(GraphicsContext.context, 0, constantBuffer);
        SetPrimitiveTopology(GraphicsContext.context, PrimitiveTopology::TriangleList);
        GpuDraw(GraphicsContext.context, count, 0);
    }
    ReleaseGpuBuffer(vertexBuffer);
    ReleaseGpuBuffer(constantBuffer);
}
