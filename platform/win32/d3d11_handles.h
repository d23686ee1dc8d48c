#pragma once
// Each graphics handle of the platform layer is the Direct3D 11 or DXGI interface of the
// same object; these name the conversions.
#include <d3d11.h>

#include "platform/gpu.h"
#include "platform/shader_compiler.h"
#include "platform/win32/win32_handles.h"

inline ID3D11Device* D3dOf(GpuDevice* device) {
    return reinterpret_cast<ID3D11Device*>(device);
}
inline ID3D11DeviceContext* D3dOf(GpuContext* context) {
    return reinterpret_cast<ID3D11DeviceContext*>(context);
}
inline IDXGISwapChain* D3dOf(GpuSwapChain* swapChain) {
    return reinterpret_cast<IDXGISwapChain*>(swapChain);
}
inline ID3D11Texture2D* D3dOf(GpuTexture* texture) {
    return reinterpret_cast<ID3D11Texture2D*>(texture);
}
inline ID3D11RenderTargetView* D3dOf(GpuRenderTargetView* view) {
    return reinterpret_cast<ID3D11RenderTargetView*>(view);
}
inline ID3D11DepthStencilView* D3dOf(GpuDepthStencilView* view) {
    return reinterpret_cast<ID3D11DepthStencilView*>(view);
}
inline ID3D11DepthStencilState* D3dOf(GpuDepthStencilState* state) {
    return reinterpret_cast<ID3D11DepthStencilState*>(state);
}
inline ID3D11RasterizerState* D3dOf(GpuRasterizerState* state) {
    return reinterpret_cast<ID3D11RasterizerState*>(state);
}
inline ID3D11BlendState* D3dOf(GpuBlendState* state) {
    return reinterpret_cast<ID3D11BlendState*>(state);
}
inline ID3D11Buffer* D3dOf(GpuBuffer* buffer) {
    return reinterpret_cast<ID3D11Buffer*>(buffer);
}
inline ID3D11VertexShader* D3dOf(VertexShader* shader) {
    return reinterpret_cast<ID3D11VertexShader*>(shader);
}
inline ID3D11PixelShader* D3dOf(PixelShader* shader) {
    return reinterpret_cast<ID3D11PixelShader*>(shader);
}
inline ID3D11InputLayout* D3dOf(InputLayout* layout) {
    return reinterpret_cast<ID3D11InputLayout*>(layout);
}
inline ID3D11GeometryShader* D3dOf(GeometryShader* shader) {
    return reinterpret_cast<ID3D11GeometryShader*>(shader);
}
inline ID3D11HullShader* D3dOf(HullShader* shader) {
    return reinterpret_cast<ID3D11HullShader*>(shader);
}
inline ID3D11ComputeShader* D3dOf(ComputeShader* shader) {
    return reinterpret_cast<ID3D11ComputeShader*>(shader);
}
inline ID3D11DomainShader* D3dOf(DomainShader* shader) {
    return reinterpret_cast<ID3D11DomainShader*>(shader);
}

// The platform handle of a Direct3D object: Handle is the handle's record type.
template <typename Handle, typename Interface> Handle* HandleOf(Interface* object) {
    return reinterpret_cast<Handle*>(object);
}

// Writes a created object's handle, or null when creation failed; returns the result. The
// object is taken by reference, so that it is read after the creating call (given as the
// first argument) has filled it.
template <typename Handle, typename Interface>
Status Created(HRESULT result, Interface* const& object, Handle** handle) {
    *handle = SUCCEEDED(result) ? HandleOf<Handle>(object) : nullptr;
    return result;
}
