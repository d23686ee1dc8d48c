// The graphics device on OpenGL 4.5 core: states, views, dynamic buffers and draws, with
// Direct3D's conventions (depth 0 to 1, clockwise front faces, rows from the top).
#include "platform/gpu.h"
#include "platform/sdl_gl/gpu_objects.h"

#include <cstring>
#include <new>

namespace {
// The immediate context of the live device; its vertex array object is the shared one.
GpuContext* LiveContext = nullptr;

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

GLenum TopologyToGl(PrimitiveTopology topology) {
    switch (topology) {
    case PrimitiveTopology::TriangleList:
        return GL_TRIANGLES;
    case PrimitiveTopology::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveTopology::LineList:
        return GL_LINES;
    case PrimitiveTopology::LineStrip:
        return GL_LINE_STRIP;
    }
    return GL_TRIANGLES;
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

// With the upper-left clip origin, framebuffer rows count from the top of the picture, as
// the viewport's do.
void ApplyViewport(const GpuContext& context) {
    const Viewport& v = context.viewport;
    glViewportIndexedf(0, v.x, v.y, v.width, v.height);
    glDepthRangeIndexed(0, static_cast<double>(v.minDepth), static_cast<double>(v.maxDepth));
}

bool IsValidTextureFormat(TextureFormat format) {
    return format == TextureFormat::Rgba8Unorm || format == TextureFormat::Depth32Float;
}
} // namespace

GLuint SharedVertexArray() {
    return LiveContext != nullptr ? LiveContext->vertexArray : 0;
}

void ClearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

Status GlErrorStatus() {
    Status status = StatusOk;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (status == StatusOk) {
            status = error == GL_OUT_OF_MEMORY ? StatusOutOfMemory : StatusInvalidArgument;
        }
    }
    return status;
}

void RetainGpuDevice(GpuDevice* device) {
    ++device->references;
}

Status CreateImmediateContext(GpuDevice* device, GpuContext** context) {
    if (SDL_GL_MakeCurrent(device->window, device->gl) != 0 || epoxy_gl_version() < 45 ||
        !epoxy_is_desktop_gl()) {
        return StatusUnsupported;
    }
    auto* created = new (std::nothrow) GpuContext;
    if (created == nullptr) {
        return StatusOutOfMemory;
    }
    created->device = device;
    RetainGpuDevice(device);
    glCreateVertexArrays(1, &created->vertexArray);
    glBindVertexArray(created->vertexArray);
    glCreateFramebuffers(1, &created->drawFramebuffer);
    // Clip-space depth runs from 0 to 1, and normalised y = +1 lands on framebuffer row 0:
    // targets hold the top row first, as the original platform's do, and a present is a
    // copy turned upside down into the window's bottom-up framebuffer.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    ApplyRasterizer(RasterizerDesc{});
    ApplyDepthStencil(DepthStencilDesc{});
    ApplyBlend(BlendDesc{});
    glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_PROGRAM_POINT_SIZE);
    LiveContext = created;
    *context = created;
    return StatusOk;
}

Status MakeGpuTexture(GpuDevice* device, const TextureDesc& desc, GpuTexture** texture) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (desc.width == 0 || desc.height == 0 || desc.width > static_cast<uint32_t>(maxSize) ||
        desc.height > static_cast<uint32_t>(maxSize) || !IsValidTextureFormat(desc.format)) {
        return StatusInvalidArgument;
    }
    auto* created = new (std::nothrow) GpuTexture;
    if (created == nullptr) {
        return StatusOutOfMemory;
    }
    ClearGlErrors();
    glCreateTextures(GL_TEXTURE_2D, 1, &created->name);
    const auto width = static_cast<GLsizei>(desc.width);
    const auto height = static_cast<GLsizei>(desc.height);
    if (desc.format == TextureFormat::Depth32Float) {
        glTextureStorage2D(created->name, 1, GL_DEPTH_COMPONENT32F, width, height);
    } else {
        // 8-bit RGBA given without a size and with blue-first pixel data lets the driver
        // store it in the window's own channel order, so presenting copies memory instead
        // of drawing a textured rectangle (a sixth of the cost on Mesa's llvmpipe).
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, created->name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        glTextureParameteri(created->name, GL_TEXTURE_MAX_LEVEL, 0);
    }
    const Status status = GlErrorStatus();
    if (status < 0) {
        glDeleteTextures(1, &created->name);
        delete created;
        return status;
    }
    created->device = device;
    created->desc = desc;
    RetainGpuDevice(device);
    *texture = created;
    return StatusOk;
}

Status CreateGpuTexture(GpuDevice* device, const TextureDesc& desc, GpuTexture** texture) {
    if (device == nullptr || texture == nullptr) {
        return StatusInvalidArgument;
    }
    return MakeGpuTexture(device, desc, texture);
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

namespace {
Status MakeView(GpuDevice* device, GpuTexture* texture, GLenum attachment, GLuint* framebuffer) {
    ClearGlErrors();
    glCreateFramebuffers(1, framebuffer);
    glNamedFramebufferTexture(*framebuffer, attachment, texture->name, 0);
    if (attachment == GL_DEPTH_ATTACHMENT) {
        glNamedFramebufferDrawBuffer(*framebuffer, GL_NONE);
        glNamedFramebufferReadBuffer(*framebuffer, GL_NONE);
    }
    Status status = GlErrorStatus();
    if (status == StatusOk &&
        glCheckNamedFramebufferStatus(*framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        status = StatusInvalidArgument;
    }
    if (status < 0) {
        glDeleteFramebuffers(1, framebuffer);
        return status;
    }
    RetainGpuDevice(device);
    ++texture->references;
    return StatusOk;
}
} // namespace

Status CreateDepthStencilView(GpuDevice* device, GpuTexture* texture, GpuDepthStencilView** view) {
    if (device == nullptr || texture == nullptr || view == nullptr ||
        texture->desc.format != TextureFormat::Depth32Float) {
        return StatusInvalidArgument;
    }
    auto* created = new (std::nothrow) GpuDepthStencilView{device, texture, 0};
    if (created == nullptr) {
        return StatusOutOfMemory;
    }
    const Status status = MakeView(device, texture, GL_DEPTH_ATTACHMENT, &created->framebuffer);
    if (status < 0) {
        delete created;
        return status;
    }
    *view = created;
    return StatusOk;
}

Status CreateRenderTargetView(GpuDevice* device, GpuTexture* texture, GpuRenderTargetView** view) {
    if (device == nullptr || texture == nullptr || view == nullptr ||
        texture->desc.format != TextureFormat::Rgba8Unorm) {
        return StatusInvalidArgument;
    }
    auto* created = new (std::nothrow) GpuRenderTargetView{device, texture, 0};
    if (created == nullptr) {
        return StatusOutOfMemory;
    }
    const Status status = MakeView(device, texture, GL_COLOR_ATTACHMENT0, &created->framebuffer);
    if (status < 0) {
        delete created;
        return status;
    }
    *view = created;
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

Status CreateGpuBuffer(GpuDevice* device, BufferBinding binding, uint32_t bytes,
                       GpuBuffer** buffer) {
    if (device == nullptr || buffer == nullptr || bytes == 0 || binding > BufferBinding::Constant ||
        (binding == BufferBinding::Constant && (bytes % 16 != 0 || bytes > 65536))) {
        return StatusInvalidArgument;
    }
    auto* created = new (std::nothrow) GpuBuffer{device, 0, binding, bytes, false};
    if (created == nullptr) {
        return StatusOutOfMemory;
    }
    ClearGlErrors();
    glCreateBuffers(1, &created->name);
    glNamedBufferData(created->name, bytes, nullptr, GL_STREAM_DRAW);
    const Status status = GlErrorStatus();
    if (status < 0) {
        glDeleteBuffers(1, &created->name);
        delete created;
        return status;
    }
    RetainGpuDevice(device);
    *buffer = created;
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

void BindRenderTargets(GpuContext* context, GpuRenderTargetView* target,
                       GpuDepthStencilView* depth) {
    if (context == nullptr) {
        return;
    }
    const GLuint framebuffer = context->drawFramebuffer;
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0,
                              target != nullptr ? target->texture->name : 0, 0);
    glNamedFramebufferTexture(framebuffer, GL_DEPTH_ATTACHMENT,
                              depth != nullptr ? depth->texture->name : 0, 0);
    glNamedFramebufferDrawBuffer(framebuffer, target != nullptr ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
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

void BindVertexBuffer(GpuContext* context, uint32_t slot, GpuBuffer* buffer, uint32_t stride,
                      uint32_t offset) {
    if (context == nullptr) {
        return;
    }
    glBindVertexArray(context->vertexArray);
    glVertexArrayVertexBuffer(context->vertexArray, slot, buffer != nullptr ? buffer->name : 0,
                              static_cast<GLintptr>(offset), static_cast<GLsizei>(stride));
}

void BindIndexBuffer(GpuContext* context, GpuBuffer* buffer, IndexFormat format, uint32_t offset) {
    if (context == nullptr) {
        return;
    }
    glBindVertexArray(context->vertexArray);
    glVertexArrayElementBuffer(context->vertexArray, buffer != nullptr ? buffer->name : 0);
    context->indexType = format == IndexFormat::Unsigned16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    context->indexSize = format == IndexFormat::Unsigned16 ? 2 : 4;
    context->indexOffset = offset;
}

void BindConstantBuffer(GpuContext* context, uint32_t slot, GpuBuffer* buffer) {
    if (context != nullptr) {
        glBindBufferBase(GL_UNIFORM_BUFFER, slot, buffer != nullptr ? buffer->name : 0);
    }
}

void SetPrimitiveTopology(GpuContext* context, PrimitiveTopology topology) {
    if (context != nullptr) {
        context->mode = TopologyToGl(topology);
    }
}

Status MapGpuBufferDiscard(GpuContext* context, GpuBuffer* buffer, void** data) {
    if (context == nullptr || buffer == nullptr || data == nullptr || buffer->mapped) {
        return StatusInvalidArgument;
    }
    // Orphaning: the buffer object gets new storage while draws already issued keep the
    // old one, so the mapping below never has to wait for them.
    glNamedBufferData(buffer->name, buffer->bytes, nullptr, GL_STREAM_DRAW);
    void* mapped = glMapNamedBufferRange(buffer->name, 0, buffer->bytes,
                                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT |
                                             GL_MAP_UNSYNCHRONIZED_BIT);
    if (mapped == nullptr) {
        *data = nullptr;
        return GlErrorStatus() == StatusOutOfMemory ? StatusOutOfMemory : StatusFail;
    }
    buffer->mapped = true;
    *data = mapped;
    return StatusOk;
}

void UnmapGpuBuffer(GpuContext* context, GpuBuffer* buffer) {
    if (context != nullptr && buffer != nullptr && buffer->mapped) {
        glUnmapNamedBuffer(buffer->name);
        buffer->mapped = false;
    }
}

void GpuDraw(GpuContext* context, uint32_t vertexCount, uint32_t startVertex) {
    if (context != nullptr && vertexCount > 0) {
        glDrawArrays(context->mode, static_cast<GLint>(startVertex),
                     static_cast<GLsizei>(vertexCount));
    }
}

void GpuDrawIndexed(GpuContext* context, uint32_t indexCount, uint32_t startIndex,
                    int32_t baseVertex) {
    if (context == nullptr || indexCount == 0) {
        return;
    }
    const uintptr_t offset = context->indexOffset + uintptr_t{startIndex} * context->indexSize;
    glDrawElementsBaseVertex(context->mode, static_cast<GLsizei>(indexCount), context->indexType,
                             reinterpret_cast<const void*>(offset), baseVertex);
}

namespace {
// Clears write whatever the masks and the scissor test say; those are put back after.
struct ClearScope {
    GLboolean colorMask[4] = {};
    GLboolean depthMask = GL_TRUE;
    GLboolean scissor = GL_FALSE;
    ClearScope() {
        glGetBooleani_v(GL_COLOR_WRITEMASK, 0, colorMask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
    }
    ~ClearScope() {
        glColorMaski(0, colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
        glDepthMask(depthMask);
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
    }
    ClearScope(const ClearScope&) = delete;
    ClearScope& operator=(const ClearScope&) = delete;
};
} // namespace

void ClearRenderTargetView(GpuContext* context, GpuRenderTargetView* view, const float rgba[4]) {
    if (context != nullptr && view != nullptr && rgba != nullptr) {
        const ClearScope scope;
        glClearNamedFramebufferfv(view->framebuffer, GL_COLOR, 0, rgba);
    }
}

void ClearDepthView(GpuContext* context, GpuDepthStencilView* view, float depth) {
    if (context != nullptr && view != nullptr) {
        const ClearScope scope;
        glClearNamedFramebufferfv(view->framebuffer, GL_DEPTH, 0, &depth);
    }
}

Status ReadRenderTargetPixels(GpuContext* context, GpuRenderTargetView* view, uint32_t x,
                              uint32_t y, uint32_t width, uint32_t height, uint8_t* rgba) {
    if (context == nullptr || view == nullptr || rgba == nullptr || width == 0 || height == 0) {
        return StatusInvalidArgument;
    }
    const TextureDesc& desc = view->texture->desc;
    if (x >= desc.width || y >= desc.height || width > desc.width - x || height > desc.height - y) {
        return StatusInvalidArgument;
    }
    const size_t rowBytes = size_t{width} * 4;
    ClearGlErrors();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTextureSubImage(view->texture->name, 0, static_cast<GLint>(x), static_cast<GLint>(y), 0,
                         static_cast<GLsizei>(width), static_cast<GLsizei>(height), 1, GL_RGBA,
                         GL_UNSIGNED_BYTE, static_cast<GLsizei>(rowBytes * height), rgba);
    const Status status = GlErrorStatus();
    if (status < 0) {
        return status;
    }
    return StatusOk;
}

void ReleaseGpuDevice(GpuDevice* device) {
    if (device == nullptr || --device->references > 0) {
        return;
    }
    if (LiveContext != nullptr && LiveContext->device == device) {
        LiveContext = nullptr;
    }
    SDL_GL_MakeCurrent(device->window, nullptr);
    SDL_GL_DeleteContext(device->gl);
    delete device;
}

void ReleaseGpuContext(GpuContext* context) {
    if (context == nullptr) {
        return;
    }
    glDeleteVertexArrays(1, &context->vertexArray);
    glDeleteFramebuffers(1, &context->drawFramebuffer);
    if (LiveContext == context) {
        LiveContext = nullptr;
    }
    GpuDevice* device = context->device;
    delete context;
    ReleaseGpuDevice(device);
}

void ReleaseGpuTexture(GpuTexture* texture) {
    if (texture == nullptr || --texture->references > 0) {
        return;
    }
    glDeleteTextures(1, &texture->name);
    GpuDevice* device = texture->device;
    delete texture;
    ReleaseGpuDevice(device);
}

void ReleaseRenderTargetView(GpuRenderTargetView* view) {
    if (view == nullptr) {
        return;
    }
    glDeleteFramebuffers(1, &view->framebuffer);
    ReleaseGpuTexture(view->texture);
    GpuDevice* device = view->device;
    delete view;
    ReleaseGpuDevice(device);
}

void ReleaseDepthStencilView(GpuDepthStencilView* view) {
    if (view == nullptr) {
        return;
    }
    glDeleteFramebuffers(1, &view->framebuffer);
    ReleaseGpuTexture(view->texture);
    GpuDevice* device = view->device;
    delete view;
    ReleaseGpuDevice(device);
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

void ReleaseGpuBuffer(GpuBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    if (buffer->mapped) {
        glUnmapNamedBuffer(buffer->name);
    }
    glDeleteBuffers(1, &buffer->name);
    GpuDevice* device = buffer->device;
    delete buffer;
    ReleaseGpuDevice(device);
}
