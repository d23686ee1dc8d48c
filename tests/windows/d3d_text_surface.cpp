// The text tests' target on Windows: the program's main window and Direct3D 11 device as the
// device stage sets them up, on the X server tests/windows/run-under-wine starts; pixels are
// read back from the render target.
#include "gpu/test_window.h"
#include "gpu/text_surface.h"
#include "graphics/device.h"
#include "graphics/graphics_context.h"
#include "graphics/hardware_enumeration.h"
#include "platform/gpu.h"

namespace {
int Width = 0;
int Height = 0;
} // namespace

bool StartTextSurface(int width, int height) {
    Width = width;
    Height = height;
    return ShowTestMainWindow(width, height) && EnumerateHardware() == StatusOk &&
           InitializeD3D11() == StatusOk;
}

void StopTextSurface() {
    if (GraphicsContext.swapChain != nullptr) {
        CleanD3D11();
    }
}

void ClearTextSurface() {
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ClearRenderTargetView(GraphicsContext.context, GraphicsContext.renderTargetView, black);
}

std::vector<uint8_t> ReadTextSurface() {
    std::vector<uint8_t> rgba(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4);
    ReadRenderTargetPixels(GraphicsContext.context, GraphicsContext.renderTargetView, 0, 0,
                           static_cast<uint32_t>(Width), static_cast<uint32_t>(Height),
                           rgba.data());
    return rgba;
}

GpuDevice* TextSurfaceDevice() {
    return GraphicsContext.device;
}

GpuContext* TextSurfaceContext() {
    return GraphicsContext.context;
}
