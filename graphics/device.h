#pragma once
// The second graphics start-up stage: the device, the swap chain on the main window, the
// colour and depth targets and the pipeline states every drawing step uses.
#include "platform/gpu.h"
#include "platform/status.h"

struct GraphicsContextRecord {
    GpuDevice* device = nullptr;
    GpuContext* context = nullptr; // the immediate context: all drawing goes through it
    GpuSwapChain* swapChain = nullptr;
    GpuRenderTargetView* renderTargetView = nullptr;
    GpuDepthStencilView* depthStencilView = nullptr;
    GpuDepthStencilState* depthEnabledState = nullptr;  // 3D scene: depth test and writes
    GpuDepthStencilState* depthDisabledState = nullptr; // screen space: no depth test
    GpuRasterizerState* rasterizerState = nullptr;      // made, never bound
    GpuBlendState* blendState = nullptr;                // bound for the whole run
};

extern GraphicsContextRecord GraphicsContext;

// Fills GraphicsContext and binds the targets, the viewport, the depth-enabled state and
// the blend state. 0, or the failing step's status after its failure has been reported;
// every step's status is also left in LastStatus.
Status InitializeD3D11();
// Leaves full-screen, releases the swap chain, the device, its context and the two views,
// then runs ReleaseFiles. The states and buffers live until the process ends.
void CleanD3D11();
