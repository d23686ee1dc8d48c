#pragma once
// The graphics device, its immediate context and the swap chain of the main window, with the
// conventions of Windows kept: clip-space depth 0 to 1, clockwise triangles are
// front faces, pixel rows counted from the top, matrices read from constant buffers as
// columns. Objects are reference counted: each is released once by whoever created it, and
// the device lives on while any object made from it does.
#include <cstdint>

#include "platform/gpu_types.h"
#include "platform/status.h"
#include "platform/window.h"

struct GpuSwapChain;
struct GpuTexture;
struct GpuRenderTargetView;
struct GpuDepthStencilView;
struct GpuDepthStencilState;
struct GpuRasterizerState;
struct GpuBlendState;
struct GpuBuffer;

struct SwapChainDesc {
    WindowHandle window = nullptr;
    uint32_t width = 0; // back buffer size in pixels
    uint32_t height = 0;
    // Refresh rate asked for in full-screen mode; 0/1 or 0/0 leaves it to the display.
    uint32_t refreshNumerator = 0;
    uint32_t refreshDenominator = 0;
    // How many buffers the caller asks for. The back buffer is the window's own framebuffer;
    // the window system decides how many it shows from.
    uint32_t bufferCount = 1;
    bool windowed = true;
};

enum class TextureFormat : uint8_t {
    Rgba8Unorm,
    Depth32Float,
};

struct TextureDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    TextureFormat format = TextureFormat::Rgba8Unorm;
};

enum class ComparisonFunc : uint8_t {
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always,
};

struct DepthStencilDesc {
    bool depthEnable = true; // off: neither tested nor written
    bool depthWrite = true;
    ComparisonFunc depthFunc = ComparisonFunc::Less;
    bool stencilEnable = false; // stencil testing is not offered; true is refused
};

enum class FillMode : uint8_t {
    Solid,
    Wireframe,
};

enum class CullMode : uint8_t {
    None,
    Front,
    Back,
};

struct RasterizerDesc {
    FillMode fillMode = FillMode::Solid;
    CullMode cullMode = CullMode::Back;
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;
};

enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor,
};

enum class BlendOp : uint8_t {
    Add,
    Subtract,
    RevSubtract,
    Min,
    Max,
};

inline constexpr uint8_t ColorWriteAll = 0x0F; // red 1, green 2, blue 4, alpha 8

// Blending of the one render target.
struct BlendDesc {
    bool blendEnable = false;
    BlendFactor srcBlend = BlendFactor::One;
    BlendFactor destBlend = BlendFactor::Zero;
    BlendOp blendOp = BlendOp::Add;
    BlendFactor srcBlendAlpha = BlendFactor::One;
    BlendFactor destBlendAlpha = BlendFactor::Zero;
    BlendOp blendOpAlpha = BlendOp::Add;
    uint8_t writeMask = ColorWriteAll;
};

// A viewport in render-target pixels from the top-left corner.
struct Viewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

enum class BufferBinding : uint8_t {
    Vertex,
    Index,
    Constant, // size a multiple of 16 bytes, at most 65 536
};

enum class IndexFormat : uint8_t {
    Unsigned16,
    Unsigned32,
};

enum class PrimitiveTopology : uint8_t {
    TriangleList,
    TriangleStrip,
    LineList,
    LineStrip,
};

// Creation. A device needs an OpenGL 4.5 context on the window: without one it fails with
// StatusUnsupported. Full-screen swap chains take the window to full-screen at once.
Status CreateGpuDeviceAndSwapChain(const SwapChainDesc& desc, GpuSwapChain** swapChain,
                                   GpuDevice** device, GpuContext** context);
Status CreateGpuTexture(GpuDevice* device, const TextureDesc& desc, GpuTexture** texture);
Status CreateDepthStencilState(GpuDevice* device, const DepthStencilDesc& desc,
                               GpuDepthStencilState** state);
Status CreateDepthStencilView(GpuDevice* device, GpuTexture* texture, GpuDepthStencilView** view);
// The back buffer (index 0), with a reference of its own for the caller. A depth view bound
// together with it must have its size: the window's own depth buffer then stands in for it.
Status GetSwapChainBuffer(GpuSwapChain* swapChain, uint32_t index, GpuTexture** texture);
Status CreateRenderTargetView(GpuDevice* device, GpuTexture* texture, GpuRenderTargetView** view);
Status CreateRasterizerState(GpuDevice* device, const RasterizerDesc& desc,
                             GpuRasterizerState** state);
Status CreateBlendState(GpuDevice* device, const BlendDesc& desc, GpuBlendState** state);
// A dynamic buffer that the processor writes through discard mapping; no initial content.
Status CreateGpuBuffer(GpuDevice* device, BufferBinding binding, uint32_t bytes,
                       GpuBuffer** buffer);

// Pipeline state. A null state binds the device's default, which for the rasterizer is
// solid fill, back faces culled, clockwise front faces; for depth, test less and write; for
// blending, none. The stencil reference is kept for a stencil test that is never enabled.
void BindDepthStencilState(GpuContext* context, GpuDepthStencilState* state,
                           uint32_t stencilReference);
void BindRenderTargets(GpuContext* context, GpuRenderTargetView* target,
                       GpuDepthStencilView* depth);
void BindRasterizerState(GpuContext* context, GpuRasterizerState* state);
void SetViewport(GpuContext* context, const Viewport& viewport);
// blendFactor null means (1, 1, 1, 1); the sample mask matters only with multisampling.
void BindBlendState(GpuContext* context, GpuBlendState* state, const float* blendFactor,
                    uint32_t sampleMask);

// Input assembly and constants.
void BindVertexBuffer(GpuContext* context, uint32_t slot, GpuBuffer* buffer, uint32_t stride,
                      uint32_t offset);
void BindIndexBuffer(GpuContext* context, GpuBuffer* buffer, IndexFormat format, uint32_t offset);
void BindConstantBuffer(GpuContext* context, uint32_t slot, GpuBuffer* buffer);
void SetPrimitiveTopology(GpuContext* context, PrimitiveTopology topology);

// Write-discard mapping: the whole buffer in fresh storage; draws issued before keep seeing
// the previous content. Waits only when the draws of frames still in flight hold all the
// buffer's spare storage (several frames' worth). The content is undefined until written.
// Unmap before drawing with the buffer.
Status MapGpuBufferDiscard(GpuContext* context, GpuBuffer* buffer, void** data);
void UnmapGpuBuffer(GpuContext* context, GpuBuffer* buffer);

void GpuDraw(GpuContext* context, uint32_t vertexCount, uint32_t startVertex);
void GpuDrawIndexed(GpuContext* context, uint32_t indexCount, uint32_t startIndex,
                    int32_t baseVertex);

// Clears ignore every bound state (masks, depth mode, viewport).
void ClearRenderTargetView(GpuContext* context, GpuRenderTargetView* view, const float rgba[4]);
void ClearDepthView(GpuContext* context, GpuDepthStencilView* view, float depth);

// Shows the back buffer in the window. Sync interval 0 shows it at once, never waiting;
// N waits for the N-th next refresh of the display (60 Hz where the display reports no
// rate), also where the driver cannot pace presents itself.
Status PresentSwapChain(GpuSwapChain* swapChain, uint32_t syncInterval);
Status SetSwapChainFullscreen(GpuSwapChain* swapChain, bool fullscreen);

// Copies a rectangle of a render target into rgba (4 bytes a pixel, the top row first),
// after every draw issued so far has finished.
Status ReadRenderTargetPixels(GpuContext* context, GpuRenderTargetView* view, uint32_t x,
                              uint32_t y, uint32_t width, uint32_t height, uint8_t* rgba);

void ReleaseGpuSwapChain(GpuSwapChain* swapChain);
void ReleaseGpuDevice(GpuDevice* device);
void ReleaseGpuContext(GpuContext* context);
void ReleaseGpuTexture(GpuTexture* texture);
void ReleaseRenderTargetView(GpuRenderTargetView* view);
void ReleaseDepthStencilView(GpuDepthStencilView* view);
void ReleaseDepthStencilState(GpuDepthStencilState* state);
void ReleaseRasterizerState(GpuRasterizerState* state);
void ReleaseBlendState(GpuBlendState* state);
void ReleaseGpuBuffer(GpuBuffer* buffer);
