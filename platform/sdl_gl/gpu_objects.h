#pragma once
// The records behind the graphics handles of platform/gpu.h; never included outside
// platform/sdl_gl.
#include "platform/gpu.h"
#include "platform/sdl_gl/gl_shared.h"

#include <SDL.h>

// The OpenGL context. It is made current once and stays current on the one thread; it is
// deleted when the last object made from it is released.
struct GpuDevice {
    int references = 1;
    SDL_GLContext gl = nullptr;
    SDL_Window* window = nullptr;
};

// The pipeline state of the immediate context that GL does not keep in one place.
struct GpuContext {
    GpuDevice* device = nullptr;
    GLuint vertexArray = 0;     // the shared vertex array object (input assembly)
    GLuint drawFramebuffer = 0; // the bound render target and depth target
    Viewport viewport;
    GLenum mode = GL_TRIANGLES;
    GLenum indexType = GL_UNSIGNED_INT;
    uint32_t indexSize = 4;
    uint32_t indexOffset = 0;
    uint32_t stencilReference = 0;
};

struct GpuTexture {
    GpuDevice* device = nullptr;
    int references = 1;
    GLuint name = 0;
    TextureDesc desc;
};

// A view is a framebuffer with the texture as its only attachment, so that it can be
// cleared and read without touching the bound targets.
struct GpuRenderTargetView {
    GpuDevice* device = nullptr;
    GpuTexture* texture = nullptr;
    GLuint framebuffer = 0;
};

struct GpuDepthStencilView {
    GpuDevice* device = nullptr;
    GpuTexture* texture = nullptr;
    GLuint framebuffer = 0;
};

struct GpuDepthStencilState {
    GpuDevice* device = nullptr;
    DepthStencilDesc desc;
};

struct GpuRasterizerState {
    GpuDevice* device = nullptr;
    RasterizerDesc desc;
};

struct GpuBlendState {
    GpuDevice* device = nullptr;
    BlendDesc desc;
};

struct GpuBuffer {
    GpuDevice* device = nullptr;
    GLuint name = 0;
    BufferBinding binding = BufferBinding::Vertex;
    uint32_t bytes = 0;
    bool mapped = false;
};

struct GpuSwapChain {
    GpuDevice* device = nullptr;
    WindowHandle window = nullptr;
    GpuTexture* backBuffer = nullptr;
    GLuint readFramebuffer = 0; // the back buffer, as the source of the copy to the window
    bool fullscreen = false;
    // Pacing: the interval last asked of the driver and whether it took it.
    int32_t driverInterval = -1;
    bool driverPaces = false;
    // Where the driver cannot pace, refreshes are counted from this moment.
    uint64_t refreshOriginNs = 0;
    uint64_t refreshPeriodNs = 0;
};

// Makes the device's context current and creates the immediate context on it, with the
// platform's default states; StatusUnsupported when the context is not OpenGL 4.5 core.
Status CreateImmediateContext(GpuDevice* device, GpuContext** context);
// Applies the device's default states (see BindRasterizerState and the others) and the
// context's viewport.
void ApplyDefaultStates(GpuContext& context);
// Takes one more reference on the device for an object made from it.
void RetainGpuDevice(GpuDevice* device);
// Makes a texture, with one reference for the caller.
Status MakeGpuTexture(GpuDevice* device, const TextureDesc& desc, GpuTexture** texture);
// Drops the GL errors of earlier calls; then GpuErrorStatus tells how the calls since failed.
void ClearGlErrors();
Status GlErrorStatus();
