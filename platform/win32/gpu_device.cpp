// The Direct3D 11 device with its immediate context and the window's DXGI swap chain
// (D3D11CreateDeviceAndSwapChain at feature level 11_0), textures and their views, presents
// and read-back. Calls without their objects (after a failed creation) fail or do nothing.
#include <cstring>

#include "platform/win32/d3d11_handles.h"

// Fills one DXGI swap-chain description from desc, then makes the device, its immediate context
// and the swap chain in a single call on the default adapter with the hardware driver. Only
// feature level 11_0 is requested, so hardware below it makes the call fail rather than fall back.
// The three outputs go through Created with the same result, and the status returned is the swap
// chain's.
Status CreateGpuDeviceAndSwapChain(const SwapChainDesc& desc, GpuSwapChain** swapChain,
                                   GpuDevice** device, GpuContext** context) {
    DXGI_SWAP_CHAIN_DESC chain{};
    chain.BufferDesc.Width = desc.width;
    chain.BufferDesc.Height = desc.height;
    chain.BufferDesc.RefreshRate.Numerator = desc.refreshNumerator;
    chain.BufferDesc.RefreshRate.Denominator = desc.refreshDenominator;
    // Back buffers are 8-bit RGBA, the one format ReadRenderTargetPixels accepts, so a view of a
    // swap-chain buffer can be read back.
    chain.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    // One sample per pixel: the buffers are not multisampled, so a staging copy can take the same
    // description.
    chain.SampleDesc.Count = 1;
    chain.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    chain.BufferCount = desc.bufferCount;
    // The same HWND is used again below for the Alt+Enter association.
    chain.OutputWindow = HwndOf(desc.window);
    chain.Windowed = desc.windowed ? TRUE : FALSE;
    // A windowed swap chain of this model shows opaque whatever alpha its buffers hold (the
    // desktop compositor ignores it), so a present makes no pass over them.
    chain.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    // Lets a later SetSwapChainFullscreen change the display mode to fit the buffers instead of
    // keeping the desktop's mode.
    chain.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    IDXGISwapChain* createdChain = nullptr;
    ID3D11Device* createdDevice = nullptr;
    ID3D11DeviceContext* createdContext = nullptr;
    // No creation flags are passed, and the feature-level output is not asked for because only one
    // level was offered.
    const HRESULT result = D3D11CreateDeviceAndSwapChain(
        nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1, D3D11_SDK_VERSION, &chain,
        &createdChain, &createdDevice, nullptr, &createdContext);
    // The association runs only on success; if GetParent or MakeWindowAssociation fails, the
    // returned status is not affected.
    if (SUCCEEDED(result) && createdChain != nullptr) {
        // DXGI would switch the window to its own full-screen mode on Alt+Enter, stretching
        // the picture over the display: the window keeps the mode the settings gave it. The
        // association is made on the factory that made the swap chain.
        IDXGIFactory* factory = nullptr;
        if (SUCCEEDED(createdChain->GetParent(__uuidof(IDXGIFactory),
                                              reinterpret_cast<void**>(&factory)))) {
            factory->MakeWindowAssociation(chain.OutputWindow, DXGI_MWA_NO_ALT_ENTER);
            factory->Release();
        }
    }
    Created(result, createdDevice, device);
    Created(result, createdContext, context);
    return Created(result, createdChain, swapChain);
}

// Every texture has one mip level, one array slice, one sample, default usage and no initial data.
// Depth32Float gives a depth buffer that cannot be sampled; any other format gives an RGBA8
// texture that can be both drawn into and sampled.
Status CreateGpuTexture(GpuDevice* device, const TextureDesc& desc, GpuTexture** texture) {
    if (device == nullptr || texture == nullptr) {
        return StatusInvalidArgument;
    }
    D3D11_TEXTURE2D_DESC system{};
    system.Width = desc.width;
    system.Height = desc.height;
    system.MipLevels = 1;
    system.ArraySize = 1;
    system.SampleDesc.Count = 1;
    system.Usage = D3D11_USAGE_DEFAULT;
    if (desc.format == TextureFormat::Depth32Float) {
        system.Format = DXGI_FORMAT_D32_FLOAT;
        system.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    } else {
        system.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        system.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    }
    ID3D11Texture2D* created = nullptr;
    return Created(D3dOf(device)->CreateTexture2D(&system, nullptr, &created), created, texture);
}

// The view's format is fixed to D32_FLOAT, so it fits only textures made with
// TextureFormat::Depth32Float.
Status CreateDepthStencilView(GpuDevice* device, GpuTexture* texture, GpuDepthStencilView** view) {
    if (device == nullptr || texture == nullptr || view == nullptr) {
        return StatusInvalidArgument;
    }
    D3D11_DEPTH_STENCIL_VIEW_DESC system{};
    system.Format = DXGI_FORMAT_D32_FLOAT;
    system.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    ID3D11DepthStencilView* created = nullptr;
    return Created(D3dOf(device)->CreateDepthStencilView(D3dOf(texture), &system, &created),
                   created, view);
}

// With the discard swap effect chosen at creation, only buffer 0 can be accessed.
Status GetSwapChainBuffer(GpuSwapChain* swapChain, uint32_t index, GpuTexture** texture) {
    if (swapChain == nullptr || texture == nullptr) {
        return StatusInvalidArgument;
    }
    ID3D11Texture2D* buffer = nullptr;
    const HRESULT result = D3dOf(swapChain)->GetBuffer(index, __uuidof(ID3D11Texture2D),
                                                       reinterpret_cast<void**>(&buffer));
    return Created(result, buffer, texture);
}

Status CreateRenderTargetView(GpuDevice* device, GpuTexture* texture, GpuRenderTargetView** view) {
    if (device == nullptr || texture == nullptr || view == nullptr) {
        return StatusInvalidArgument;
    }
    ID3D11RenderTargetView* created = nullptr;
    // A null description makes the view take the texture's own format and its first mip level.
    return Created(D3dOf(device)->CreateRenderTargetView(D3dOf(texture), nullptr, &created),
                   created, view);
}

// Null arguments make the clear silently do nothing, as with every void call here.
void ClearRenderTargetView(GpuContext* context, GpuRenderTargetView* view, const float rgba[4]) {
    if (context == nullptr || view == nullptr || rgba == nullptr) {
        return;
    }
    D3dOf(context)->ClearRenderTargetView(D3dOf(view), rgba);
}

void ClearDepthView(GpuContext* context, GpuDepthStencilView* view, float depth) {
    if (context == nullptr || view == nullptr) {
        return;
    }
    // Only the depth is cleared; the stencil value 0 is ignored because the clear flag names depth
    // alone.
    D3dOf(context)->ClearDepthStencilView(D3dOf(view), D3D11_CLEAR_DEPTH, depth, 0);
}

// A sync interval of 0 presents at once; 1 waits for the next vertical blank. The HRESULT goes
// back as the status.
Status PresentSwapChain(GpuSwapChain* swapChain, uint32_t syncInterval) {
    if (swapChain == nullptr) {
        return StatusInvalidArgument;
    }
    return D3dOf(swapChain)->Present(syncInterval, 0);
}

Status SetSwapChainFullscreen(GpuSwapChain* swapChain, bool fullscreen) {
    if (swapChain == nullptr) {
        return StatusInvalidArgument;
    }
    // With no output given, DXGI picks the output from the window's position.
    return D3dOf(swapChain)->SetFullscreenState(fullscreen ? TRUE : FALSE, nullptr);
}

// Copies a rectangle of an RGBA8 render target into rgba, packed at width*4 bytes per row. For
// x=1, y=4, width=3, height=2, output row 1 starts at byte 12 and comes from texture row 5, 4
// bytes in. The status returned is that of the last step reached.
Status ReadRenderTargetPixels(GpuContext* context, GpuRenderTargetView* view, uint32_t x,
                              uint32_t y, uint32_t width, uint32_t height, uint8_t* rgba) {
    if (context == nullptr || view == nullptr || rgba == nullptr || width == 0 || height == 0) {
        return StatusInvalidArgument;
    }
    ID3D11Resource* resource = nullptr;
    // GetResource adds a reference, which is released right after the texture interface is
    // obtained.
    D3dOf(view)->GetResource(&resource);
    ID3D11Texture2D* target = nullptr;
    HRESULT result =
        resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&target));
    resource->Release();
    if (FAILED(result)) {
        return result;
    }
    D3D11_TEXTURE2D_DESC desc{};
    target->GetDesc(&desc);
    // The rectangle must lie inside the texture: in a 640-wide target, x=600 with width=50 reaches
    // 650 and is refused.
    if (desc.Format != DXGI_FORMAT_R8G8B8A8_UNORM || x + width > desc.Width ||
        y + height > desc.Height) {
        target->Release();
        return StatusInvalidArgument;
    }
    // The staging copy keeps size, format and sample count but can only be read by the CPU, so its
    // bind and misc flags are cleared.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D11Device* device = nullptr;
    // GetDevice also adds a reference, released once the staging texture exists.
    target->GetDevice(&device);
    ID3D11Texture2D* staging = nullptr;
    result = device->CreateTexture2D(&desc, nullptr, &staging);
    device->Release();
    if (SUCCEEDED(result)) {
        // The copy and the mapping wait for every draw issued so far.
        D3dOf(context)->CopyResource(staging, target);
        D3D11_MAPPED_SUBRESOURCE mapped{};
        result = D3dOf(context)->Map(staging, 0, D3D11_MAP_READ, 0, &mapped);
        if (SUCCEEDED(result)) {
            const auto* rows = static_cast<const uint8_t*>(mapped.pData);
            // RowPitch can exceed width*4 because of row padding, so rows are copied one at a
            // time.
            for (uint32_t row = 0; row < height; ++row) {
                std::memcpy(rgba + static_cast<size_t>(row) * width * 4,
                            rows + static_cast<size_t>(y + row) * mapped.RowPitch + x * 4,
                            static_cast<size_t>(width) * 4);
            }
            D3dOf(context)->Unmap(staging, 0);
        }
        staging->Release();
    }
    target->Release();
    return result;
}

// Each handle is released as the interface it was created as.
void ReleaseGpuSwapChain(GpuSwapChain* swapChain) {
    ReleaseAs<IDXGISwapChain>(swapChain);
}
void ReleaseGpuDevice(GpuDevice* device) {
    ReleaseAs<ID3D11Device>(device);
}
void ReleaseGpuContext(GpuContext* context) {
    ReleaseAs<ID3D11DeviceContext>(context);
}
void ReleaseGpuTexture(GpuTexture* texture) {
    ReleaseAs<ID3D11Texture2D>(texture);
}
void ReleaseRenderTargetView(GpuRenderTargetView* view) {
    ReleaseAs<ID3D11RenderTargetView>(view);
}
void ReleaseDepthStencilView(GpuDepthStencilView* view) {
    ReleaseAs<ID3D11DepthStencilView>(view);
}
