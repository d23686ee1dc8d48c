#include "graphics/frame.h"

#include "graphics/device.h"
#include "graphics/draw_buffers.h"

Status BeginFrame() {
    static constexpr float ClearColor[4] = {0.0f, 0.2f, 0.4f, 0.0f};
    ClearRenderTargetView(GraphicsContext.context, GraphicsContext.renderTargetView, ClearColor);
    ClearDepthView(GraphicsContext.context, GraphicsContext.depthStencilView, 1.0f);
    BindDrawBuffers();
    return StatusOk;
}
