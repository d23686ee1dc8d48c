// Depth, rasterizer and blend states and the viewport: records of their settings, applied
// to GL when bound.
#include "platform/gpu.h"
#include "platform/sdl_gl/gpu_objects.h"

#include <new>

namespace {
GLenum ComparisonToGl(ComparisonFunc func) {
    switch (func) {
    case ComparisonFunc::Never:
        return GL_NEVER;
    case ComparisonFunc::Less:
        return GL_LESS;
    case ComparisonFunc::Equal:
        return GL_EQUAL;
    case ComparisonFunc::LessEqual:
        return GL_LEQUAL;
    case ComparisonFunc::Greater:
        return GL_GREATER;
    case ComparisonFunc::NotEqual:
        return GL_NOTEQUAL;
    case ComparisonFunc::GreaterEqual:
        return GL_GEQUAL;
    case ComparisonFunc::Always:
        return GL_ALWAYS;
    }
    return GL_LESS;
}

GLenum BlendFactorToGl(BlendFactor factor) {
    switch (factor) {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SrcColor:
        return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DestColor:
        return GL_DST_COLOR;
    case BlendFactor::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

GLenum BlendOpToGl(BlendOp op) {
    switch (op) {
    case BlendOp::Add:
        return GL_FUNC_ADD;
    case BlendOp::Subtract:
        return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min:
        return GL_MIN;
    case BlendOp::Max:
        return GL_MAX;
    }
    return GL_FUNC_ADD;
}

void ApplyDepthStencil(const DepthStencilDesc& desc) {
    if (desc.depthEnable) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
    glDepthFunc(ComparisonToGl(desc.depthFunc));
}

void ApplyRasterizer(const RasterizerDesc& desc) {
    glPolygonMode(GL_FRONT_AND_BACK, desc.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
    if (desc.cullMode == CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(desc.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // Clockwise as the viewer sees the triangle on the screen.
    glFrontFace(desc.frontCounterClockwise ? GL_CCW : GL_CW);
    // The bias clamp needs GL 4.6; it is left out.
    if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    if (desc.depthClipEnable) {
        glDisable(GL_DEPTH_CLAMP);
    } else {
        glEnable(GL_DEPTH_CLAMP);
    }
    if (desc.scissorEnable) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    if (desc.antialiasedLineEnable) {
        glEnable(GL_LINE_SMOOTH);
    } else {
        glDisable(GL_LINE_SMOOTH);
    }
}

void ApplyBlend(const BlendDesc& desc) {
    if (desc.blendEnable) {
        glEnablei(GL_BLEND, 0);
    } else {
        glDisablei(GL_BLEND, 0);
    }
    glBlendFuncSeparatei(0, BlendFactorToGl(desc.srcBlend), BlendFactorToGl(desc.destBlend),
                         BlendFactorToGl(desc.srcBlendAlpha), BlendFactorToGl(desc.destBlendAlpha));
    glBlendEquationSeparatei(0, BlendOpToGl(desc.blendOp), BlendOpToGl(desc.blendOpAlpha));
    glColorMaski(0, (desc.writeMask & 1) != 0, (desc.writeMask & 2) != 0, (desc.writeMask & 4) != 0,
                 (desc.writeMask & 8) != 0);
}

} // namespace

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

void ApplyDefaultStates(GpuContext& context) {
    ApplyRasterizer(RasterizerDesc{});
    ApplyDepthStencil(DepthStencilDesc{});
    ApplyBlend(BlendDesc{});
    glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
    ApplyViewport(context);
}

Status CreateDepthStencilState(GpuDevice* device, const DepthStencilDesc& desc,
                               GpuDepthStencilState** state) {
    if (device == nullptr || state == nullptr || desc.stencilEnable ||
        desc.depthFunc > ComparisonFunc::Always) {
        return StatusInvalidArgument;
    }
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
    ApplyDepthStencil(state != nullptr ? state->desc : DepthStencilDesc{});
    context->stencilReference = stencilReference;
}

void BindRasterizerState(GpuContext* context, GpuRasterizerState* state) {
    if (context != nullptr) {
        ApplyRasterizer(state != nullptr ? state->desc : RasterizerDesc{});
    }
}

void SetViewport(GpuContext* context, const Viewport& viewport) {
    if (context != nullptr) {
        context->viewport = viewport;
        ApplyViewport(*context);
    }
}

void BindBlendState(GpuContext* context, GpuBlendState* state, const float* blendFactor, uint32_t) {
    if (context == nullptr) {
        return;
    }
    ApplyBlend(state != nullptr ? state->desc : BlendDesc{});
    if (blendFactor != nullptr) {
        glBlendColor(blendFactor[0], blendFactor[1], blendFactor[2], blendFactor[3]);
    } else {
        glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void ReleaseDepthStencilState(GpuDepthStencilState* state) {
    if (state != nullptr) {
        GpuDevice* device = state->device;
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
