/*
 * Brings up the device in a fixed order of steps and later releases the swap chain, device,
 * context and views. Each step's status passes through StepFailed, which stores it in LastStatus
 * and reports it if it is a failure. The first failure returns at once and leaves every object
 * made so far in GraphicsContext. The depth texture must exist before its view, and the back
 * buffer before the render-target view. BindRenderTargets then needs both views.
 */
#include "graphics/device.h"

#include "graphics/fonts.h"
#include "graphics/hardware_enumeration.h"
#include "services/app_state.h"
#include "services/debug_console.h"
#include "services/failure_report.h"
#include "services/settings.h"

namespace {
// Stores a step's status; reports it when it is a failure. True to stop.
bool StepFailed(int32_t code, Status status) {
    return FailureReported(LastStatus, code, status);
}
} // namespace

Status InitializeD3D11() {
    LogWrite(L"Initializing D3D11... ");
    GraphicsContextRecord& g = GraphicsContext;

    SwapChainDesc swapChain;
    swapChain.window = MainWindow;
    swapChain.width = static_cast<uint32_t>(Settings.WindowWidth);
    swapChain.height = static_cast<uint32_t>(Settings.WindowHeight);
    swapChain.refreshNumerator = Settings.VSync ? HardwareInfo.refreshNumerator : 0;
    swapChain.refreshDenominator = Settings.VSync ? HardwareInfo.refreshDenominator : 1;
    swapChain.bufferCount = Settings.TripleBuffering ? 3 : 1;
    swapChain.windowed = !Settings.Fullscreen;
    if (StepFailed(FailureSwapChain,
                   CreateGpuDeviceAndSwapChain(swapChain, &g.swapChain, &g.device, &g.context))) {
        return LastStatus;
    }

    TextureDesc depth;
    depth.width = swapChain.width;
    depth.height = swapChain.height;
    depth.format = TextureFormat::Depth32Float;
    // The depth texture gets the swap chain's size, so it matches the render target it is bound
    // with.
    GpuTexture* depthTexture = nullptr;
    if (StepFailed(FailureDepthTexture, CreateGpuTexture(g.device, depth, &depthTexture))) {
        return LastStatus;
    }

    DepthStencilDesc depthState;
    depthState.depthEnable = true;
    depthState.depthWrite = true;
    depthState.depthFunc = ComparisonFunc::Less;
    depthState.stencilEnable = false;
    if (StepFailed(FailureDepthState,
                   CreateDepthStencilState(g.device, depthState, &g.depthEnabledState))) {
        // Until its view exists, the texture is held only by this local pointer, so these failure
        // paths release it.
        ReleaseGpuTexture(depthTexture);
        return LastStatus;
    }
    // The same description with depth testing off gives the second state. Only the enabled state
    // is bound here.
    depthState.depthEnable = false;
    if (StepFailed(FailureDepthState,
                   CreateDepthStencilState(g.device, depthState, &g.depthDisabledState))) {
        ReleaseGpuTexture(depthTexture);
        return LastStatus;
    }
    BindDepthStencilState(g.context, g.depthEnabledState, 1);

    // The view keeps the texture alive; the stage's own reference ends here.
    const Status depthView = CreateDepthStencilView(g.device, depthTexture, &g.depthStencilView);
    // The texture is released before the status is checked, so the local reference is dropped
    // whether or not the view was made.
    ReleaseGpuTexture(depthTexture);
    if (StepFailed(FailureDepthView, depthView)) {
        return LastStatus;
    }

    GpuTexture* backBuffer = nullptr;
    if (StepFailed(FailureSurfaceBuffer, GetSwapChainBuffer(g.swapChain, 0, &backBuffer))) {
        return LastStatus;
    }
    if (StepFailed(FailureRenderTarget,
                   CreateRenderTargetView(g.device, backBuffer, &g.renderTargetView))) {
        return LastStatus;
    }
    // Once the render-target view exists, the back buffer's local reference is dropped.
    ReleaseGpuTexture(backBuffer);
    BindRenderTargets(g.context, g.renderTargetView, g.depthStencilView);

    RasterizerDesc rasterizer;
    rasterizer.fillMode = FillMode::Solid;
    // Clockwise triangles are the front faces, and counter-clockwise ones are culled. The disc's
    // mirror and the index orders in draw_primitives.cpp are set up to wind clockwise on screen.
    rasterizer.cullMode = CullMode::Back;
    rasterizer.frontCounterClockwise = false;
    rasterizer.depthClipEnable = true;
    if (StepFailed(FailureRasterizerState,
                   CreateRasterizerState(g.device, rasterizer, &g.rasterizerState))) {
        return LastStatus;
    }

    Viewport viewport;
    viewport.width = static_cast<float>(Settings.WindowWidth);
    viewport.height = static_cast<float>(Settings.WindowHeight);
    viewport.minDepth = 0.0f;
    viewport.maxDepth = 1.0f;
    SetViewport(g.context, viewport);

    // Colour: source x source alpha + destination x (1 - source alpha); alpha: the source's.
    BlendDesc blend;
    blend.blendEnable = true;
    // For example, source red (1, 0, 0) with alpha 0.25 over destination blue (0, 0, 1) gives
    // (0.25, 0, 0.75), and the stored alpha becomes 0.25.
    blend.srcBlend = BlendFactor::SrcAlpha;
    blend.destBlend = BlendFactor::InvSrcAlpha;
    blend.blendOp = BlendOp::Add;
    blend.srcBlendAlpha = BlendFactor::One;
    blend.destBlendAlpha = BlendFactor::Zero;
    blend.blendOpAlpha = BlendOp::Add;
    blend.writeMask = ColorWriteAll;
    if (StepFailed(FailureBlendState, CreateBlendState(g.device, blend, &g.blendState))) {
        return LastStatus;
    }
    BindBlendState(g.context, g.blendState, nullptr, 0xFFFFFFFF);
    // Recording the bound state lets UseBlendingFor's change check start from what is actually
    // bound.
    g.boundBlendState = g.blendState;
    // Opaque draws skip blending, which gives their colour unchanged anyway; without this
    // state they blend (graphics/blending.h), so a failure here costs speed only.
    BlendDesc opaque;
    opaque.writeMask = ColorWriteAll;
    // This failure is neither reported nor stored in LastStatus. The null pointer makes
    // UseBlendingFor keep the blend state for every draw.
    if (CreateBlendState(g.device, opaque, &g.opaqueBlendState) < 0) {
        g.opaqueBlendState = nullptr;
    }

    LogWrite(L"done\n");
    return StatusOk;
}

void CleanD3D11() {
    LogWrite(L"Cleaning D3D11... ");
    GraphicsContextRecord& g = GraphicsContext;
    // This runs first, while the swap chain still exists.
    SetSwapChainFullscreen(g.swapChain, false);
    ReleaseGpuSwapChain(g.swapChain);
    ReleaseGpuDevice(g.device);
    ReleaseGpuContext(g.context);
    ReleaseRenderTargetView(g.renderTargetView);
    ReleaseDepthStencilView(g.depthStencilView);
    // The pointers are cleared so that later code sees null instead of released objects. The
    // states and buffers keep their pointers.
    g.swapChain = nullptr;
    g.device = nullptr;
    g.context = nullptr;
    g.renderTargetView = nullptr;
    g.depthStencilView = nullptr;
    LogWrite(L"done\n");
    ReleaseFiles();
}
