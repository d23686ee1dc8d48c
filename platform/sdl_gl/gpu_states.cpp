// Depth, rasterizer and blend states and the viewport: records of their settings, applied
// to GL when bound (gpu_state_apply.cpp).
#include "platform/gpu.h"
#include "platform/sdl_gl/gpu_objects.h"

#include <new>

// For a window target, the viewport is scaled by the window scale, so a 640-wide viewport at scale
// 2 covers 1280 pixels. The row handed to GL comes from ViewportRowY on the scaled viewport. Depth
// range is passed as doubles.
void ApplyViewport(const GpuContext& context) {
    Viewport v = context.viewport;
    if (context.windowTarget) {
        v.x *= context.windowScaleX;
        v.width *= context.windowScaleX;
        v.y *= context.windowScaleY;
        v.height *= context.windowScaleY;
    }
    glViewportIndexedf(0, v.x, ViewportRowY(context, v), v.width, v.height);
    glDepthRangeIndexed(0, static_cast<double>(v.minDepth), static_cast<double>(v.maxDepth));
}

// The context's records are reset to default descs and then applied, so the records match GL. The
// blend color is set to white, the same as binding a blend state with no factor.
void ApplyDefaultStates(GpuContext& context) {
    context.rasterizer = RasterizerDesc{};
    context.depthStencil = DepthStencilDesc{};
    context.blend = BlendDesc{};
    ApplyRasterizer(context.rasterizer);
    ApplyDepthStencil(context.depthStencil);
    ApplyBlend(context.blend);
    glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
    ApplyViewport(context);
}

Status CreateDepthStencilState(GpuDevice* device, const DepthStencilDesc& desc,
                               GpuDepthStencilState** state) {
    // Stencil testing is not offered by these states, so any desc that enables it is refused, as
    // is a depth function past Always.
    if (device == nullptr || state == nullptr || desc.stencilEnable ||
        desc.depthFunc > ComparisonFunc::Always) {
        return StatusInvalidArgument;
    }
    // Using nothrow new turns an allocation failure into StatusOutOfMemory. The device is retained
    // only after success, so a failed call leaves its reference count as it was.
    auto* created = new (std::nothrow) GpuDepthStencilState{device, desc};
    if (created == nullptr) {
        return StatusOutOfMemory;
    }
    RetainGpuDevice(device);
    *state = created;
    return StatusOk;
}

Status CreateRasterizerState(GpuDevice* device, const RasterizerDesc& desc,
                             GpuRasterizerState** state) {
    if (device == nullptr || state == nullptr || desc.fillMode > FillMode::Wireframe ||
        desc.cullMode > CullMode::Back) {
        return StatusInvalidArgument;
    }
    auto* created = new (std::nothrow) GpuRasterizerState{device, desc};
    if (created == nullptr) {
        return StatusOutOfMemory;
    }
    RetainGpuDevice(device);
    *state = created;
    return StatusOk;
}

Status CreateBlendState(GpuDevice* device, const BlendDesc& desc, GpuBlendState** state) {
    // Each enum is checked against its last valid value, and writeMask against ColorWriteAll,
    // before anything is allocated.
    if (device == nullptr || state == nullptr || desc.srcBlend > BlendFactor::InvDestColor ||
        desc.destBlend > BlendFactor::InvDestColor ||
        desc.srcBlendAlpha > BlendFactor::InvDestColor ||
        desc.destBlendAlpha > BlendFactor::InvDestColor || desc.blendOp > BlendOp::Max ||
        desc.blendOpAlpha > BlendOp::Max || desc.writeMask > ColorWriteAll) {
        return StatusInvalidArgument;
    }
    auto* created = new (std::nothrow) GpuBlendState{device, desc};
    if (created == nullptr) {
        return StatusOutOfMemory;
    }
    RetainGpuDevice(device);
    *state = created;
    return StatusOk;
}

void BindDepthStencilState(GpuContext* context, GpuDepthStencilState* state,
                           uint32_t stencilReference) {
    if (context == nullptr) {
        return;
    }
    // A null state binds the default desc. The stencil reference is stored on the context, but
    // nothing here applies it.
    context->depthStencil = state != nullptr ? state->desc : DepthStencilDesc{};
    ApplyDepthStencil(context->depthStencil);
    context->stencilReference = stencilReference;
}

void BindRasterizerState(GpuContext* context, GpuRasterizerState* state) {
    if (context != nullptr) {
        context->rasterizer = state != nullptr ? state->desc : RasterizerDesc{};
        ApplyRasterizer(context->rasterizer);
    }
}

void SetViewport(GpuContext* context, const Viewport& viewport) {
    if (context != nullptr) {
        context->viewport = viewport;
        ApplyViewport(*context);
    }
}

// The last parameter is ignored. When given, blendFactor supplies four floats in RGBA order;
// without it the constant color is white.
void BindBlendState(GpuContext* context, GpuBlendState* state, const float* blendFactor, uint32_t) {
    if (context == nullptr) {
        return;
    }
    context->blend = state != nullptr ? state->desc : BlendDesc{};
    ApplyBlend(context->blend);
    if (blendFactor != nullptr) {
        glBlendColor(blendFactor[0], blendFactor[1], blendFactor[2], blendFactor[3]);
    } else {
        glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void ReleaseDepthStencilState(GpuDepthStencilState* state) {
    if (state != nullptr) {
        GpuDevice* device = state->device;
        // The device pointer is read before the state is deleted, and the device is released only
        // after the state is gone, since that release may free the device.
        delete state;
        ReleaseGpuDevice(device);
    }
}

void ReleaseRasterizerState(GpuRasterizerState* state) {
    if (state != nullptr) {
        GpuDevice* device = state->device;
        delete state;
        ReleaseGpuDevice(device);
    }
}

void ReleaseBlendState(GpuBlendState* state) {
    if (state != nullptr) {
        GpuDevice* device = state->device;
        delete state;
        ReleaseGpuDevice(device);
    }
}
