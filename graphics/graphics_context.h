#pragma once
// The device, its immediate context, the swap chain, the targets and the pipeline states:
// filled by the device stage, used by everything that draws.
#include "platform/gpu.h"

struct GraphicsContextRecord {
    GpuDevice* device = nullptr;
    GpuContext* context = nullptr; // the immediate context: all drawing goes through it
    GpuSwapChain* swapChain = nullptr;
    GpuRenderTargetView* renderTargetView = nullptr;
    GpuDepthStencilView* depthStencilView = nullptr;
    GpuDepthStencilState* depthEnabledState = nullptr;  // 3D scene: depth test and writes
    GpuDepthStencilState* depthDisabledState = nullptr; // screen space: no depth test
    GpuRasterizerState* rasterizerState = nullptr;      // made, never bound
    GpuBlendState* blendState = nullptr;                // alpha blending: translucent draws
    GpuBlendState* opaqueBlendState = nullptr;          // blending off: opaque draws
    GpuBlendState* boundBlendState = nullptr;           // the one bound now
};

extern GraphicsContextRecord GraphicsContext;
