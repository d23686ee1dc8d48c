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
    GpuContext* immediate = nullptr; // while it exists
};

// A fence after the work of one epoch (a frame, ended by its present).
struct GpuFence {
    GLsync sync = nullptr;
    uint64_t epoch = 0;
};
inline constexpr uint32_t MaxFencesInFlight = 4;
inline constexpr uint32_t MaxVertexSlots = 8;
inline constexpr uint32_t MaxConstantSlots = 14;

// The pipeline state of the immediate context that GL does not keep in one place.
struct GpuContext {
    GpuDevice* device = nullptr;
    GLuint vertexArray = 0;     // the shared vertex array object (input assembly)
    GLuint drawFramebuffer = 0; // the bound render target and depth target, unless the window
    // The bound colour target is the window's framebuffer (rows from the bottom), whose
    // height the viewport is turned upside down in.
    bool windowTarget = false;
    uint32_t targetHeight = 0;
    // The window's real drawable size over the back buffer's: the viewport is stretched by it
    // on the window, so the picture fills a window that came out at another size.
    float windowScaleX = 1.0f;
    float windowScaleY = 1.0f;
    // One step of the rasteriser's sub-pixel grid: the viewport is raised by it so that edges
    // on a pixel centre fall on the side Direct3D's top-left rule gives them.
    float tieStep = 0.0f;
    Viewport viewport;
    GLenum mode = GL_TRIANGLES;
    GLenum indexType = GL_UNSIGNED_INT;
    uint32_t indexSize = 4;
    uint32_t indexOffset = 0;
    uint32_t stencilReference = 0;
    // The states bound through the device, so that drawing of the platform's own (text) sets
    // and puts back only what differs, without reading GL's state back.
    DepthStencilDesc depthStencil;
    RasterizerDesc rasterizer;
    BlendDesc blend;
    // The buffers bound for drawing; draws point at each one's current region.
    GpuBuffer* vertexBuffers[MaxVertexSlots] = {};
    uint32_t vertexStrides[MaxVertexSlots] = {};
    uint32_t vertexOffsets[MaxVertexSlots] = {};
    uint64_t vertexBoundAt[MaxVertexSlots] = {}; // region offset GL's binding holds (slots 1+)
    GpuBuffer* indexBuffer = nullptr;
    GpuBuffer* constantBuffers[MaxConstantSlots] = {};
    uint64_t constantBoundAt[MaxConstantSlots] = {}; // region offset GL's binding holds
    // Epochs: draws are issued in `epoch`; every epoch up to `completedEpoch` has finished.
    uint64_t epoch = 1;
    uint64_t completedEpoch = 0;
    bool epochTookRegions = false; // a discard map happened in this epoch
    GpuFence fences[MaxFencesInFlight];
    uint32_t fenceFirst = 0;
    uint32_t fenceCount = 0;
};

struct GpuTexture {
    GpuDevice* device = nullptr;
    int references = 1;
    GLuint name = 0; // 0 for the swap chain's back buffer
    TextureDesc desc;
    // The back buffer is the window's own framebuffer: drawn into directly, no copy at present.
    bool window = false;
    // A depth texture bound together with the back buffer lives in the window's depth buffer
    // while it stays bound there: its views clear that buffer instead of the texture.
    bool inWindow = false;
    bool hasStorage = true; // depth textures get theirs with their first use off the window
};

// A view is a framebuffer with the texture as its only attachment, so that it can be
// cleared and read without touching the bound targets; for the back buffer it is the window's
// framebuffer, 0.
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

// A span of a ring that draws have read, free once its epoch has finished.
struct GpuRingRetire {
    uint64_t epoch = 0;
    uint64_t end = 0; // ring position up to which the span reaches
};
inline constexpr uint32_t MaxRingRetires = 8;

// A dynamic buffer: a ring of persistently and coherently mapped storage, of which each
// discard map takes a fresh region of `bytes`. Positions count up for ever; the storage offset
// is the position modulo the capacity. Regions that draws may still read lie between `tail`
// and the end of the open region.
struct GpuBuffer {
    GpuDevice* device = nullptr;
    GLuint name = 0;
    BufferBinding binding = BufferBinding::Vertex;
    uint32_t bytes = 0; // what the caller sees
    bool mapped = false;
    uint8_t* storage = nullptr;
    uint32_t capacity = 0;
    uint32_t alignment = 4; // of region starts (constants: the uniform offset alignment)
    uint32_t stride = 0;    // last vertex stride it was bound with; vertex regions start on it
    uint64_t head = 0;      // position of the open region
    uint64_t used = 0;      // bytes of the open region that draws have read
    uint64_t readEpoch = 0; // epoch of the last draw that read the open region
    uint64_t tail = 0;      // everything before it is free
    GpuRingRetire retires[MaxRingRetires];
    uint32_t retireCount = 0;
};

struct GpuSwapChain {
    GpuDevice* device = nullptr;
    WindowHandle window = nullptr;
    GpuTexture* backBuffer = nullptr; // stands for the window's framebuffer
    bool fullscreen = false;
    // Pacing: the interval last asked of the driver and whether it took it.
    int32_t driverInterval = -1;
    bool driverPaces = false;
    // Where the driver cannot pace, refreshes are counted from this moment.
    uint64_t refreshOriginNs = 0;
    uint64_t refreshPeriodNs = 0;
    // The window's framebuffer keeps alpha and the window system would show it: presents
    // make it opaque first.
    bool fillsAlpha = false;
};

// Makes the device's context current and creates the immediate context on it, with the
// platform's default states; StatusUnsupported when the context is not OpenGL 4.5 core.
Status CreateImmediateContext(GpuDevice* device, GpuContext** context);
// Applies the device's default states (see BindRasterizerState and the others) and the
// context's viewport.
void ApplyDefaultStates(GpuContext& context);
// Applies the context's viewport to the bound target (rows turned for the window).
void ApplyViewport(const GpuContext& context);
// Settings applied to GL (gpu_state_apply.cpp).
void ApplyDepthStencil(const DepthStencilDesc& desc);
void ApplyRasterizer(const RasterizerDesc& desc);
void ApplyBlend(const BlendDesc& desc);
// The states text is drawn with (alpha blending, no depth test, no culling) over those the
// context has bound, touching only what differs; EndTextStates puts the bound ones back.
void BeginTextStates(const GpuContext& context);
void EndTextStates(const GpuContext& context);
// Rings and fences (gpu_ring.cpp).
// Makes the buffer's ring; a GL error status on failure.
Status CreateRing(GpuBuffer& buffer);
// Takes a fresh region of buffer.bytes, waiting only when draws in flight fill the ring.
void TakeRingRegion(GpuContext& context, GpuBuffer& buffer);
// The storage offset of the open region.
uint64_t RingOffset(const GpuBuffer& buffer);
// Notes that a draw of this epoch reads the open region up to `extent` bytes.
void MarkRingRead(const GpuContext& context, GpuBuffer& buffer, uint64_t extent);
// Fences the work issued so far and starts the next epoch.
void FenceEpoch(GpuContext& context);
// At a present: fences the frame's work if it took any buffer regions (a frame that only
// cleared leaves nothing to wait for).
void EndFrameEpoch(GpuContext& context);
// Drops the context's fences and its hold on the buffers bound to it.
void ReleaseFences(GpuContext& context);
// Gives a depth texture its storage if it has none yet.
void EnsureTextureStorage(GpuTexture& texture);
// Takes one more reference on the device for an object made from it.
void RetainGpuDevice(GpuDevice* device);
// Makes a texture, with one reference for the caller.
Status MakeGpuTexture(GpuDevice* device, const TextureDesc& desc, GpuTexture** texture);
// Orientation (gpu_orientation.cpp). Sets the clip-space origin for the bound colour target:
// targets of our own hold the top row first (upper-left origin), the window's framebuffer the
// bottom row (lower-left origin); either way normalised y = +1 is the top of the picture and
// clockwise triangles as seen on the screen stay front faces.
void ApplyTargetOrientation(GpuContext& context, bool window, uint32_t height);
// The rows of the window's framebuffer: the picture's top row is its last.
uint32_t WindowRows(const GpuTexture& backBuffer);
// Takes the window's real drawable size into the context: the rows the viewport is turned in
// and the stretch from the back buffer's size to the window's. True when either changed.
bool FitWindowTarget(GpuContext& context, const GpuTexture& backBuffer);
// The viewport's bottom edge in GL's rows for the bound target (its top edge for targets that
// hold the top row first), raised by the context's tie step.
float ViewportRowY(const GpuContext& context, const Viewport& viewport);
// One step of the sub-pixel grid the rasteriser snaps vertices to, in pixels (0 if unknown).
float SubpixelStep();
// Reads rows [y, y + height) counted from the top of the window's back buffer into rgba, the
// top row first.
void ReadWindowRows(uint32_t windowHeight, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                    uint8_t* rgba);
// Drops the GL errors of earlier calls; then GlErrorStatus tells how the calls since failed.
void ClearGlErrors();
Status GlErrorStatus();
