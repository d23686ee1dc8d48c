// Pipeline states, dynamic buffers with write-discard mapping, bindings and draws on the
// Direct3D 11 immediate context. The platform layer's enumerations convert through tables.
#include <cstddef>

#include "platform/win32/d3d11_handles.h"

namespace {
// Conversion tables of the platform layer's enumerations, indexed by their values; the checks
// below keep each table in the enumeration's order and of its length.
template <typename From, typename To> struct EnumPair {
    // The platform enumeration's value, which must equal this entry's index.
    From from;
    // The Direct3D value it converts to.
    To to;
};

// Evaluated at compile time by the static_asserts. Entry i must hold the value i, and last+1 must
// equal the length: CullModes has 3 entries and Back is 2. A missing or swapped entry stops the
// build. An enumerator added after the named last one does not stop it unless last is updated.
template <typename From, typename To, size_t N>
constexpr bool Ordered(const EnumPair<From, To> (&table)[N], From last) {
    for (size_t i = 0; i < N; ++i) {
        if (static_cast<size_t>(table[i].from) != i) {
            return false;
        }
    }
    return static_cast<size_t>(last) + 1 == N;
}

// A value outside the table converts to 0, which Direct3D refuses as an invalid argument.
template <typename From, typename To, size_t N>
To Convert(const EnumPair<From, To> (&table)[N], From value) {
    const auto index = static_cast<size_t>(value);
    // With the 3-entry CullModes, an index of 3 or more gives 0.
    return index < N ? table[index].to : static_cast<To>(0);
}

// Entries follow BlendFactor's order, since Convert indexes by value.
constexpr EnumPair<BlendFactor, D3D11_BLEND> BlendFactors[] = {
    {BlendFactor::Zero, D3D11_BLEND_ZERO},
    {BlendFactor::One, D3D11_BLEND_ONE},
    {BlendFactor::SrcColor, D3D11_BLEND_SRC_COLOR},
    {BlendFactor::InvSrcColor, D3D11_BLEND_INV_SRC_COLOR},
    {BlendFactor::SrcAlpha, D3D11_BLEND_SRC_ALPHA},
    {BlendFactor::InvSrcAlpha, D3D11_BLEND_INV_SRC_ALPHA},
    {BlendFactor::DestAlpha, D3D11_BLEND_DEST_ALPHA},
    {BlendFactor::InvDestAlpha, D3D11_BLEND_INV_DEST_ALPHA},
    {BlendFactor::DestColor, D3D11_BLEND_DEST_COLOR},
    {BlendFactor::InvDestColor, D3D11_BLEND_INV_DEST_COLOR},
};
static_assert(Ordered(BlendFactors, BlendFactor::InvDestColor));

constexpr EnumPair<BlendOp, D3D11_BLEND_OP> BlendOps[] = {
    {BlendOp::Add, D3D11_BLEND_OP_ADD},
    {BlendOp::Subtract, D3D11_BLEND_OP_SUBTRACT},
    {BlendOp::RevSubtract, D3D11_BLEND_OP_REV_SUBTRACT},
    {BlendOp::Min, D3D11_BLEND_OP_MIN},
    {BlendOp::Max, D3D11_BLEND_OP_MAX},
};
static_assert(Ordered(BlendOps, BlendOp::Max));

constexpr EnumPair<ComparisonFunc, D3D11_COMPARISON_FUNC> ComparisonFuncs[] = {
    {ComparisonFunc::Never, D3D11_COMPARISON_NEVER},
    {ComparisonFunc::Less, D3D11_COMPARISON_LESS},
    {ComparisonFunc::Equal, D3D11_COMPARISON_EQUAL},
    {ComparisonFunc::LessEqual, D3D11_COMPARISON_LESS_EQUAL},
    {ComparisonFunc::Greater, D3D11_COMPARISON_GREATER},
    {ComparisonFunc::NotEqual, D3D11_COMPARISON_NOT_EQUAL},
    {ComparisonFunc::GreaterEqual, D3D11_COMPARISON_GREATER_EQUAL},
    {ComparisonFunc::Always, D3D11_COMPARISON_ALWAYS},
};
static_assert(Ordered(ComparisonFuncs, ComparisonFunc::Always));

constexpr EnumPair<CullMode, D3D11_CULL_MODE> CullModes[] = {
    {CullMode::None, D3D11_CULL_NONE},
    {CullMode::Front, D3D11_CULL_FRONT},
    {CullMode::Back, D3D11_CULL_BACK},
};
static_assert(Ordered(CullModes, CullMode::Back));

// Used for both the colour and the alpha factors of a blend state.
D3D11_BLEND BlendOf(BlendFactor factor) {
    return Convert(BlendFactors, factor);
}

D3D11_BLEND_OP BlendOpOf(BlendOp op) {
    return Convert(BlendOps, op);
}

// A switch instead of a table: any value not listed, TriangleList included, becomes a triangle
// list, so an unknown topology never converts to 0.
D3D11_PRIMITIVE_TOPOLOGY TopologyOf(PrimitiveTopology topology) {
    switch (topology) {
    case PrimitiveTopology::TriangleStrip:
        return D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    case PrimitiveTopology::LineList:
        return D3D11_PRIMITIVE_TOPOLOGY_LINELIST;
    case PrimitiveTopology::LineStrip:
        return D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP;
    case PrimitiveTopology::TriangleList:
    default:
        return D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    }
}
} // namespace

// *state is cleared before the other checks, so the caller finds null after any failure, including
// the refusal of stencil.
Status CreateDepthStencilState(GpuDevice* device, const DepthStencilDesc& desc,
                               GpuDepthStencilState** state) {
    if (state == nullptr) {
        return StatusInvalidArgument;
    }
    *state = nullptr;
    // Stencil is refused outright; the zeroed description below leaves it off in every state made
    // here.
    if (device == nullptr || desc.stencilEnable) {
        return StatusInvalidArgument;
    }
    D3D11_DEPTH_STENCIL_DESC system{};
    system.DepthEnable = desc.depthEnable ? TRUE : FALSE;
    system.DepthWriteMask =
        desc.depthWrite ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
    // A depth function outside the table converts to 0 and the device call fails.
    system.DepthFunc = Convert(ComparisonFuncs, desc.depthFunc);
    ID3D11DepthStencilState* created = nullptr;
    return Created(D3dOf(device)->CreateDepthStencilState(&system, &created), created, state);
}

Status CreateRasterizerState(GpuDevice* device, const RasterizerDesc& desc,
                             GpuRasterizerState** state) {
    if (device == nullptr || state == nullptr) {
        return StatusInvalidArgument;
    }
    D3D11_RASTERIZER_DESC system{};
    // Any fill mode other than Wireframe draws solid.
    system.FillMode =
        desc.fillMode == FillMode::Wireframe ? D3D11_FILL_WIREFRAME : D3D11_FILL_SOLID;
    system.CullMode = Convert(CullModes, desc.cullMode);
    system.FrontCounterClockwise = desc.frontCounterClockwise ? TRUE : FALSE;
    // Depth-bias values pass through unchanged; the rasterizer uses them only when depth testing
    // is on.
    system.DepthBias = desc.depthBias;
    system.DepthBiasClamp = desc.depthBiasClamp;
    system.SlopeScaledDepthBias = desc.slopeScaledDepthBias;
    system.DepthClipEnable = desc.depthClipEnable ? TRUE : FALSE;
    system.ScissorEnable = desc.scissorEnable ? TRUE : FALSE;
    system.MultisampleEnable = desc.multisampleEnable ? TRUE : FALSE;
    system.AntialiasedLineEnable = desc.antialiasedLineEnable ? TRUE : FALSE;
    ID3D11RasterizerState* created = nullptr;
    return Created(D3dOf(device)->CreateRasterizerState(&system, &created), created, state);
}

// Only render target 0 is described. Independent blending stays off in the zeroed description, so
// Direct3D applies these settings to every bound target.
Status CreateBlendState(GpuDevice* device, const BlendDesc& desc, GpuBlendState** state) {
    if (device == nullptr || state == nullptr) {
        return StatusInvalidArgument;
    }
    D3D11_BLEND_DESC system{};
    D3D11_RENDER_TARGET_BLEND_DESC& target = system.RenderTarget[0];
    target.BlendEnable = desc.blendEnable ? TRUE : FALSE;
    target.SrcBlend = BlendOf(desc.srcBlend);
    target.DestBlend = BlendOf(desc.destBlend);
    target.BlendOp = BlendOpOf(desc.blendOp);
    target.SrcBlendAlpha = BlendOf(desc.srcBlendAlpha);
    target.DestBlendAlpha = BlendOf(desc.destBlendAlpha);
    target.BlendOpAlpha = BlendOpOf(desc.blendOpAlpha);
    // A mask of 0 writes nothing, and 0x0F writes all four channels.
    target.RenderTargetWriteMask = desc.writeMask;
    ID3D11BlendState* created = nullptr;
    return Created(D3dOf(device)->CreateBlendState(&system, &created), created, state);
}

// Buffers are dynamic and CPU-writable, filled only through MapGpuBufferDiscard. Any binding other
// than Vertex or Index makes a constant buffer, for which Direct3D requires bytes to be a multiple
// of 16: 100 must become 112.
Status CreateGpuBuffer(GpuDevice* device, BufferBinding binding, uint32_t bytes,
                       GpuBuffer** buffer) {
    if (device == nullptr || buffer == nullptr) {
        return StatusInvalidArgument;
    }
    D3D11_BUFFER_DESC system{};
    system.ByteWidth = bytes;
    system.Usage = D3D11_USAGE_DYNAMIC;
    system.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    system.BindFlags = binding == BufferBinding::Vertex  ? D3D11_BIND_VERTEX_BUFFER
                       : binding == BufferBinding::Index ? D3D11_BIND_INDEX_BUFFER
                                                         : D3D11_BIND_CONSTANT_BUFFER;
    ID3D11Buffer* created = nullptr;
    return Created(D3dOf(device)->CreateBuffer(&system, nullptr, &created), created, buffer);
}

void BindDepthStencilState(GpuContext* context, GpuDepthStencilState* state,
                           uint32_t stencilReference) {
    if (context == nullptr) {
        return;
    }
    // States made by CreateDepthStencilState have stencil off, so with them the reference has no
    // effect.
    D3dOf(context)->OMSetDepthStencilState(D3dOf(state), stencilReference);
}

void BindRenderTargets(GpuContext* context, GpuRenderTargetView* target,
                       GpuDepthStencilView* depth) {
    if (context == nullptr) {
        return;
    }
    ID3D11RenderTargetView* targets[1] = {D3dOf(target)};
    // With no colour target the count is 0: color targets are unbound and only the depth view is
    // bound, as for a depth-only pass.
    D3dOf(context)->OMSetRenderTargets(target != nullptr ? 1 : 0, targets, D3dOf(depth));
}

void BindRasterizerState(GpuContext* context, GpuRasterizerState* state) {
    if (context == nullptr) {
        return;
    }
    D3dOf(context)->RSSetState(D3dOf(state));
}

void SetViewport(GpuContext* context, const Viewport& viewport) {
    if (context == nullptr) {
        return;
    }
    const D3D11_VIEWPORT system{viewport.x,      viewport.y,        viewport.width,
                                viewport.height, viewport.minDepth, viewport.maxDepth};
    // Exactly one viewport is set, replacing any others.
    D3dOf(context)->RSSetViewports(1, &system);
}

void BindBlendState(GpuContext* context, GpuBlendState* state, const float* blendFactor,
                    uint32_t sampleMask) {
    if (context == nullptr) {
        return;
    }
    // No BlendFactors entry maps to Direct3D's blend-factor constant, so with states from
    // CreateBlendState the factor array has no effect. A sample mask of 0xFFFFFFFF keeps all
    // samples.
    D3dOf(context)->OMSetBlendState(D3dOf(state), blendFactor, sampleMask);
}

void BindVertexBuffer(GpuContext* context, uint32_t slot, GpuBuffer* buffer, uint32_t stride,
                      uint32_t offset) {
    if (context == nullptr) {
        return;
    }
    ID3D11Buffer* buffers[1] = {D3dOf(buffer)};
    // Stride and offset are passed by address for this single slot.
    D3dOf(context)->IASetVertexBuffers(slot, 1, buffers, &stride, &offset);
}

void BindIndexBuffer(GpuContext* context, GpuBuffer* buffer, IndexFormat format, uint32_t offset) {
    if (context == nullptr) {
        return;
    }
    D3dOf(context)->IASetIndexBuffer(
        D3dOf(buffer),
        format == IndexFormat::Unsigned16 ? DXGI_FORMAT_R16_UINT : DXGI_FORMAT_R32_UINT, offset);
}

void BindConstantBuffer(GpuContext* context, uint32_t slot, GpuBuffer* buffer) {
    if (context == nullptr) {
        return;
    }
    // Both stages read the same constants.
    ID3D11Buffer* buffers[1] = {D3dOf(buffer)};
    // A slot bound here replaces that slot in both the vertex and pixel stages.
    D3dOf(context)->VSSetConstantBuffers(slot, 1, buffers);
    D3dOf(context)->PSSetConstantBuffers(slot, 1, buffers);
}

void SetPrimitiveTopology(GpuContext* context, PrimitiveTopology topology) {
    if (context == nullptr) {
        return;
    }
    D3dOf(context)->IASetPrimitiveTopology(TopologyOf(topology));
}

// Write-discard hands back fresh memory while the GPU may still read the old contents, so nothing
// earlier survives. The caller must write every byte the next draw reads, then call UnmapGpuBuffer
// before drawing. *data is null whenever mapping fails.
Status MapGpuBufferDiscard(GpuContext* context, GpuBuffer* buffer, void** data) {
    if (context == nullptr || buffer == nullptr || data == nullptr) {
        return StatusInvalidArgument;
    }
    D3D11_MAPPED_SUBRESOURCE mapped{};
    const HRESULT result =
        D3dOf(context)->Map(D3dOf(buffer), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
    *data = SUCCEEDED(result) ? mapped.pData : nullptr;
    return result;
}

void UnmapGpuBuffer(GpuContext* context, GpuBuffer* buffer) {
    if (context == nullptr || buffer == nullptr) {
        return;
    }
    D3dOf(context)->Unmap(D3dOf(buffer), 0);
}

void GpuDraw(GpuContext* context, uint32_t vertexCount, uint32_t startVertex) {
    if (context == nullptr) {
        return;
    }
    // Uses the topology, buffers and states bound earlier on the same context.
    D3dOf(context)->Draw(vertexCount, startVertex);
}

void GpuDrawIndexed(GpuContext* context, uint32_t indexCount, uint32_t startIndex,
                    int32_t baseVertex) {
    if (context == nullptr) {
        return;
    }
    // baseVertex is added to each index before the vertex is fetched, and may be negative.
    D3dOf(context)->DrawIndexed(indexCount, startIndex, baseVertex);
}

// Each state or buffer is released as the Direct3D interface it was created as.
void ReleaseDepthStencilState(GpuDepthStencilState* state) {
    ReleaseAs<ID3D11DepthStencilState>(state);
}
void ReleaseRasterizerState(GpuRasterizerState* state) {
    ReleaseAs<ID3D11RasterizerState>(state);
}
void ReleaseBlendState(GpuBlendState* state) {
    ReleaseAs<ID3D11BlendState>(state);
}
void ReleaseGpuBuffer(GpuBuffer* buffer) {
    ReleaseAs<ID3D11Buffer>(buffer);
}
