// The graphics device on OpenGL 4.5 core: the immediate context, textures and their views,
// clears and read-back, with Direct3D's conventions (depth 0 to 1, rows from the top; the
// orientation of each target is set in gpu_orientation.cpp).
#include "platform/gpu.h"
#include "platform/sdl_gl/gpu_objects.h"

#include <new>

namespace {
// The immediate context of the live device; its vertex array object is the shared one.
GpuContext* LiveContext = nullptr;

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
    created->tieStep = SubpixelStep();
    // Clip-space depth runs from 0 to 1; binding a target sets where its top row lies.
    ApplyTargetOrientation(*created, false, 0);
    ApplyDefaultStates(*created);
    glEnable(GL_PROGRAM_POINT_SIZE);
    LiveContext = created;
    device->immediate = created;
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
        // Storage comes with the first use outside the window (EnsureTextureStorage): bound
        // with the back buffer, the window's own depth buffer stands in for it, and the
        // driver would otherwise zero megabytes that nothing reads.
        created->hasStorage = false;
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

void EnsureTextureStorage(GpuTexture& texture) {
    if (!texture.hasStorage && !texture.window) {
        glTextureStorage2D(texture.name, 1, GL_DEPTH_COMPONENT32F,
                           static_cast<GLsizei>(texture.desc.width),
                           static_cast<GLsizei>(texture.desc.height));
        texture.hasStorage = true;
    }
}

Status CreateGpuTexture(GpuDevice* device, const TextureDesc& desc, GpuTexture** texture) {
    if (device == nullptr || texture == nullptr) {
        return StatusInvalidArgument;
    }
    return MakeGpuTexture(device, desc, texture);
}

namespace {
Status AttachView(GpuTexture* texture, GLenum attachment, GLuint* framebuffer) {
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
        *framebuffer = 0;
    }
    return status;
}

// The view of the window's back buffer is the window's framebuffer; the framebuffer of a
// view on a texture without storage yet is made with its storage.
Status MakeView(GpuDevice* device, GpuTexture* texture, GLenum attachment, GLuint* framebuffer) {
    *framebuffer = 0;
    if (texture->hasStorage && !texture->window) {
        if (const Status status = AttachView(texture, attachment, framebuffer); status < 0) {
            return status;
        }
    }
    RetainGpuDevice(device);
    ++texture->references;
    return StatusOk;
}
} // namespace

namespace {
// A view of a texture of the given format: a framebuffer with the texture at the attachment.
template <typename View>
Status CreateView(GpuDevice* device, GpuTexture* texture, TextureFormat format, GLenum attachment,
                  View** view) {
    if (device == nullptr || texture == nullptr || view == nullptr ||
        texture->desc.format != format) {
        return StatusInvalidArgument;
    }
    auto* created = new (std::nothrow) View{device, texture, 0};
    if (created == nullptr) {
        return StatusOutOfMemory;
    }
    const Status status = MakeView(device, texture, attachment, &created->framebuffer);
    if (status < 0) {
        delete created;
        return status;
    }
    *view = created;
    return StatusOk;
}
} // namespace

Status CreateDepthStencilView(GpuDevice* device, GpuTexture* texture, GpuDepthStencilView** view) {
    return CreateView(device, texture, TextureFormat::Depth32Float, GL_DEPTH_ATTACHMENT, view);
}

Status CreateRenderTargetView(GpuDevice* device, GpuTexture* texture, GpuRenderTargetView** view) {
    return CreateView(device, texture, TextureFormat::Rgba8Unorm, GL_COLOR_ATTACHMENT0, view);
}

void BindRenderTargets(GpuContext* context, GpuRenderTargetView* target,
                       GpuDepthStencilView* depth) {
    if (context == nullptr) {
        return;
    }
    if (target != nullptr && target->texture->window) {
        // The window's own framebuffer, with its own depth buffer standing in for the depth
        // texture (both have the back buffer's size).
        if (depth != nullptr) {
            depth->texture->inWindow = true;
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        ApplyTargetOrientation(*context, true, WindowRows(*target->texture));
        FitWindowTarget(*context, *target->texture);
        ApplyViewport(*context);
        return;
    }
    const GLuint framebuffer = context->drawFramebuffer;
    if (depth != nullptr) {
        depth->texture->inWindow = false;
        EnsureTextureStorage(*depth->texture);
    }
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0,
                              target != nullptr ? target->texture->name : 0, 0);
    glNamedFramebufferTexture(framebuffer, GL_DEPTH_ATTACHMENT,
                              depth != nullptr ? depth->texture->name : 0, 0);
    glNamedFramebufferDrawBuffer(framebuffer, target != nullptr ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    ApplyTargetOrientation(*context, false, 0);
    ApplyViewport(*context);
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
        if (!view->texture->inWindow && view->framebuffer == 0) {
            EnsureTextureStorage(*view->texture);
            AttachView(view->texture, GL_DEPTH_ATTACHMENT, &view->framebuffer);
        }
        const ClearScope scope;
        const GLuint framebuffer = view->texture->inWindow ? 0 : view->framebuffer;
        glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &depth);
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
    if (view->texture->window) {
        ReadWindowRows(WindowRows(*view->texture), x, y, width, height, rgba);
        return GlErrorStatus();
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTextureSubImage(view->texture->name, 0, static_cast<GLint>(x), static_cast<GLint>(y), 0,
                         static_cast<GLsizei>(width), static_cast<GLsizei>(height), 1, GL_RGBA,
                         GL_UNSIGNED_BYTE, static_cast<GLsizei>(rowBytes * height), rgba);
    return GlErrorStatus();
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
    ReleaseFences(*context);
    glDeleteVertexArrays(1, &context->vertexArray);
    glDeleteFramebuffers(1, &context->drawFramebuffer);
    if (LiveContext == context) {
        LiveContext = nullptr;
    }
    if (context->device->immediate == context) {
        context->device->immediate = nullptr;
    }
    GpuDevice* device = context->device;
    delete context;
    ReleaseGpuDevice(device);
}

void ReleaseGpuTexture(GpuTexture* texture) {
    if (texture == nullptr || --texture->references > 0) {
        return;
    }
    if (!texture->window) {
        glDeleteTextures(1, &texture->name);
    }
    GpuDevice* device = texture->device;
    delete texture;
    ReleaseGpuDevice(device);
}

namespace {
// Deletes a view's framebuffer and drops its hold on the texture and the device.
template <typename View> void ReleaseView(View* view) {
    if (view == nullptr) {
        return;
    }
    if (view->framebuffer != 0) {
        glDeleteFramebuffers(1, &view->framebuffer);
    }
    ReleaseGpuTexture(view->texture);
    GpuDevice* device = view->device;
    delete view;
    ReleaseGpuDevice(device);
}
} // namespace

void ReleaseRenderTargetView(GpuRenderTargetView* view) {
    ReleaseView(view);
}

void ReleaseDepthStencilView(GpuDepthStencilView* view) {
    ReleaseView(view);
}
