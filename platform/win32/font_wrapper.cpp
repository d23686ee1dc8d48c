// Text with GDI and Direct3D 11: a family is made into a GDI font at 10 pixels, the glyph
// outlines GDI renders (GetGlyphOutlineW, 65 grey levels) are packed once into an atlas
// texture, and a string is drawn as one batch of textured quads through a small program of
// the wrapper's own. A draw writes its quads into fixed storage and a write-discard buffer,
// and puts back every binding it changed: nothing is allocated while drawing.
#include "platform/font_wrapper.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <d3dcompiler.h>
#include <vector>

#include "platform/glyph_atlas/glyph_atlas.h"
#include "platform/win32/d3d11_handles.h"

// Holds only the version it was made with; CreateFontFactory makes one only for
// FontWrapperVersion.
struct FontFactory {
    uint32_t version = 0;
};

namespace {
constexpr int GrayLevels = 64; // GGO_GRAY8_BITMAP gives 0..64

// Matches the shader's cbuffer: padding moves color to byte 16, where HLSL places a float4 that
// follows a float2, and the total of 32 bytes is a multiple of 16, as a constant buffer's size
// must be.
struct TextConstants {
    float viewportSize[2];
    float padding[2];
    float color[4];
};

// The vertex stage turns pixel positions, which have their origin at the top left with y downward,
// into clip space: in an 800 by 600 viewport, pixel (400, 150) becomes (0, 0.5). The pixel stage
// uses the constant colour and scales its alpha by the atlas's red channel.
const char TextShaderSource[] = R"(
cbuffer TextConstants : register(b0) {
    float2 viewportSize;
    float2 padding;
    float4 color;
};
Texture2D atlas : register(t0);
SamplerState atlasSampler : register(s0);
struct VertexIn { float2 pixel : POSITION; float2 uv : TEXCOORD0; };
struct PixelIn { float4 position : SV_POSITION; float2 uv : TEXCOORD0; };
PixelIn TextVertex(VertexIn input) {
    PixelIn output;
    output.position = float4(input.pixel.x * 2.0 / viewportSize.x - 1.0,
                             1.0 - input.pixel.y * 2.0 / viewportSize.y, 0.0, 1.0);
    output.uv = input.uv;
    return output;
}
float4 TextPixel(PixelIn input) : SV_TARGET {
    return float4(color.rgb, color.a * atlas.Sample(atlasSampler, input.uv).r);
}
)";
} // namespace

// Everything one font needs to draw: glyph metrics, the atlas view, and the objects of its own
// draw. CreateFontWrapper creates each one and ReleaseFontWrapper releases it.
struct FontWrapper {
    GlyphSet glyphSet;
    ID3D11ShaderResourceView* atlas = nullptr;
    ID3D11SamplerState* sampler = nullptr;
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
    ID3D11InputLayout* layout = nullptr;
    ID3D11Buffer* vertexBuffer = nullptr;
    ID3D11Buffer* constants = nullptr;
    ID3D11BlendState* blend = nullptr;
    ID3D11DepthStencilState* depth = nullptr;
    ID3D11RasterizerState* rasterizer = nullptr;
    // Fixed storage for one draw's quads.
    TextVertex vertices[MaxGlyphsPerDraw * VerticesPerGlyph];
};

namespace {
// A case-insensitive ordinal comparison of whole null-terminated names, which is what a length of
// -1 means.
bool SameFamily(const wchar_t* a, const wchar_t* b) {
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// Only these two names ask GDI for a fixed-pitch face; every other family asks for a proportional
// sans-serif one.
bool FixedPitchFamily(const wchar_t* family) {
    return SameFamily(family, L"Courier") || SameFamily(family, L"Courier New");
}

// Copies GDI's bitmap (rows padded to four bytes, values 0..64) into the atlas as 0..255.
bool PlaceGlyph(AtlasPacker* atlas, const unsigned char* rows, Glyph* glyph) {
    // The glyph's block in the atlas, written below with a row stride of AtlasSize; a null block
    // fails the glyph.
    unsigned char* block = atlas->Place(glyph->width, glyph->height, glyph);
    if (block == nullptr) {
        return false;
    }
    // GDI pads each row to a multiple of four bytes, so a glyph 5 pixels wide has rows 8 bytes
    // apart.
    const int pitch = (glyph->width + 3) & ~3;
    for (int row = 0; row < glyph->height; ++row) {
        for (int column = 0; column < glyph->width; ++column) {
            const int level = rows[row * pitch + column];
            block[row * AtlasSize + column] =
                static_cast<unsigned char>(level >= GrayLevels ? 255 : level * 255 / GrayLevels);
        }
    }
    return true;
}

// Renders one glyph (a character, or with GGO_GLYPH_INDEX a glyph index) into the atlas.
bool RasteriseGlyph(HDC dc, UINT character, UINT format, AtlasPacker* atlas, Glyph* glyph,
                    std::vector<unsigned char>* scratch) {
    // The identity matrix in FIXED values, where {0, 1} is 1.0, so GDI neither scales nor rotates
    // the glyph.
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS metrics{};
    // A call with no buffer only fills the metrics and returns the size of the bitmap in bytes.
    const DWORD bytes = GetGlyphOutlineW(dc, character, format, &metrics, 0, nullptr, &identity);
    if (bytes == GDI_ERROR) {
        return false;
    }
    glyph->left = metrics.gmptGlyphOrigin.x;
    glyph->top = metrics.gmptGlyphOrigin.y;
    glyph->advance = metrics.gmCellIncX;
    glyph->width = static_cast<int>(metrics.gmBlackBoxX);
    glyph->height = static_cast<int>(metrics.gmBlackBoxY);
    // A glyph with no pixels, such as a space, gives zero bytes: it keeps its metrics and advance
    // but places nothing in the atlas.
    glyph->visible = bytes > 0;
    if (glyph->visible) {
        scratch->assign(bytes, 0);
        if (GetGlyphOutlineW(dc, character, format, &metrics, bytes, scratch->data(), &identity) ==
                GDI_ERROR ||
            !PlaceGlyph(atlas, scratch->data(), glyph)) {
            return false;
        }
    }
    // Reached only on success, so a glyph whose rasterising failed is not marked present here.
    glyph->present = true;
    return true;
}

// Builds a GDI font at RasterPixels em height, reads its line metrics, and rasterises each
// printable code point below DirectGlyphs, plus glyph index 0 as FallbackGlyph. A code point that
// fails is skipped; only a failed fallback fails the font.
Status RasteriseFont(const wchar_t* family, FontWrapper* wrapper, AtlasPacker* atlas) {
    LOGFONTW description{};
    description.lfHeight = -RasterPixels; // negative: the em height
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfOutPrecision = OUT_TT_ONLY_PRECIS; // outlines, never a bitmap face
    description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    description.lfQuality = ANTIALIASED_QUALITY;
    description.lfPitchAndFamily = static_cast<BYTE>(
        FixedPitchFamily(family) ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS);
    // _TRUNCATE cuts a name longer than LOGFONT's 32-character field instead of failing.
    wcsncpy_s(description.lfFaceName, family, _TRUNCATE);
    const HFONT font = CreateFontIndirectW(&description);
    if (font == nullptr) {
        return StatusNotFound;
    }
    // A memory DC is enough for GetGlyphOutlineW; nothing is drawn to a surface.
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, font);
    Status status = StatusOk;
    TEXTMETRICW metrics{};
    // A DC that was not made also reads as not found; the cleanup then skips the DC but still
    // deletes the font.
    if (dc == nullptr || GetTextMetricsW(dc, &metrics) == 0) {
        status = StatusNotFound;
    } else {
        wrapper->glyphSet.ascender = metrics.tmAscent;
        // The line height includes the font's external leading, the space it advises between
        // lines.
        wrapper->glyphSet.lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
        std::vector<unsigned char> scratch;
        for (UINT codePoint = 32; codePoint < DirectGlyphs; ++codePoint) {
            // Skips DEL and the C1 control codes, 127 to 159.
            if (codePoint >= 127 && codePoint < 160) {
                continue; // control characters
            }
            RasteriseGlyph(dc, codePoint, GGO_GRAY8_BITMAP, atlas,
                           &wrapper->glyphSet.glyphs[codePoint], &scratch);
        }
        // Glyph index 0 is the font's missing-glyph shape, so it is asked for by index rather than
        // by character.
        if (!RasteriseGlyph(dc, 0, GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX, atlas,
                            &wrapper->glyphSet.glyphs[FallbackGlyph], &scratch)) {
            status = StatusFail;
        }
    }
    if (dc != nullptr) {
        // The DC's original font goes back in before the DC and the font are deleted, because a
        // font still selected into a DC must not be deleted.
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
    DeleteObject(font);
    return status;
}

HRESULT CompileTextStage(const char* entryPoint, const char* profile, ID3DBlob** code) {
    // sizeof minus one leaves out the array's terminating null.
    return D3DCompile(TextShaderSource, sizeof TextShaderSource - 1, "text", nullptr, nullptr,
                      entryPoint, profile, 0, 0, code, nullptr);
}

// Compiles both stages from the embedded source, then builds the shaders and the input layout in
// turn. The first failure stops the steps after it, and both compiled blobs are released on every
// path; the vertex code is kept until the layout, which is checked against it.
HRESULT CreateTextProgram(ID3D11Device* device, FontWrapper* wrapper) {
    ID3DBlob* vertexCode = nullptr;
    ID3DBlob* pixelCode = nullptr;
    HRESULT result = CompileTextStage("TextVertex", "vs_4_0", &vertexCode);
    if (SUCCEEDED(result)) {
        result = CompileTextStage("TextPixel", "ps_4_0", &pixelCode);
    }
    if (SUCCEEDED(result)) {
        result =
            device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                       nullptr, &wrapper->vertexShader);
    }
    if (SUCCEEDED(result)) {
        result =
            device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(),
                                      nullptr, &wrapper->pixelShader);
    }
    if (SUCCEEDED(result)) {
        // Both inputs are two floats read from slot 0 at TextVertex's offsets of x and u, feeding
        // the shader's POSITION and TEXCOORD0.
        const D3D11_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(TextVertex, x),
             D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(TextVertex, u),
             D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        result = device->CreateInputLayout(elements, 2, vertexCode->GetBufferPointer(),
                                           vertexCode->GetBufferSize(), &wrapper->layout);
    }
    if (vertexCode != nullptr) {
        vertexCode->Release();
    }
    if (pixelCode != nullptr) {
        pixelCode->Release();
    }
    return result;
}

// The atlas becomes an immutable one-channel texture, so its pixels must be given at creation: one
// byte per texel, with rows AtlasSize bytes apart.
HRESULT CreateAtlasTexture(ID3D11Device* device, const AtlasPacker& atlas, FontWrapper* wrapper) {
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = AtlasSize;
    desc.Height = AtlasSize;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_IMMUTABLE;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA pixels{atlas.pixels.data(), AtlasSize, 0};
    ID3D11Texture2D* texture = nullptr;
    HRESULT result = device->CreateTexture2D(&desc, &pixels, &texture);
    if (SUCCEEDED(result)) {
        result = device->CreateShaderResourceView(texture, nullptr, &wrapper->atlas);
        // The view holds its own reference to the texture, so the reference taken at creation is
        // dropped here.
        texture->Release();
    }
    return result;
}

// The sampler, buffers and the states of a text draw: alpha blending as the device sets it,
// no depth test and no culling, so that nothing hides a glyph.
HRESULT CreateDrawObjects(ID3D11Device* device, FontWrapper* wrapper) {
    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sampler.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
    sampler.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
    sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
    sampler.MaxLOD = D3D11_FLOAT32_MAX;
    // Each creation below runs only if every one before it succeeded; ReleaseFontWrapper later
    // releases those that were made.
    HRESULT result = device->CreateSamplerState(&sampler, &wrapper->sampler);

    D3D11_BUFFER_DESC buffer{};
    // Dynamic with CPU write access, so DrawString can map the buffer with write-discard on every
    // draw.
    buffer.Usage = D3D11_USAGE_DYNAMIC;
    buffer.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    // One vertex buffer holds as many quads as the CPU-side storage, the most a single draw lays
    // out.
    buffer.ByteWidth = sizeof wrapper->vertices;
    buffer.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    if (SUCCEEDED(result)) {
        result = device->CreateBuffer(&buffer, nullptr, &wrapper->vertexBuffer);
    }
    // The same description is reused for the constant buffer, with only its size and binding
    // changed.
    buffer.ByteWidth = sizeof(TextConstants);
    buffer.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    if (SUCCEEDED(result)) {
        result = device->CreateBuffer(&buffer, nullptr, &wrapper->constants);
    }

    D3D11_BLEND_DESC blend{};
    blend.RenderTarget[0].BlendEnable = TRUE;
    // Colour becomes source times alpha plus destination times one minus alpha; the alpha written
    // is the source's own.
    blend.RenderTarget[0].SrcBlend = D3D11_BLEND_SRC_ALPHA;
    blend.RenderTarget[0].DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    blend.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
    blend.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    blend.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ZERO;
    blend.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    blend.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    if (SUCCEEDED(result)) {
        result = device->CreateBlendState(&blend, &wrapper->blend);
    }
    D3D11_DEPTH_STENCIL_DESC depth{};
    depth.DepthEnable = FALSE;
    depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    depth.DepthFunc = D3D11_COMPARISON_ALWAYS;
    if (SUCCEEDED(result)) {
        result = device->CreateDepthStencilState(&depth, &wrapper->depth);
    }
    D3D11_RASTERIZER_DESC rasterizer{};
    rasterizer.FillMode = D3D11_FILL_SOLID;
    rasterizer.CullMode = D3D11_CULL_NONE;
    rasterizer.DepthClipEnable = TRUE;
    if (SUCCEEDED(result)) {
        result = device->CreateRasterizerState(&rasterizer, &wrapper->rasterizer);
    }
    return result;
}

// Releases and nulls the pointer, so it can run on a partly built wrapper and twice on the same
// field.
template <typename Interface> void ReleaseObject(Interface*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// The bindings a text draw changes, taken before it and put back after it.
struct SavedBindings {
    ID3D11InputLayout* layout = nullptr;
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    ID3D11Buffer* vertexBuffer = nullptr;
    UINT stride = 0;
    UINT offset = 0;
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
    ID3D11Buffer* vertexConstants = nullptr;
    ID3D11Buffer* pixelConstants = nullptr;
    ID3D11ShaderResourceView* texture = nullptr;
    ID3D11SamplerState* sampler = nullptr;
    ID3D11BlendState* blend = nullptr;
    float blendFactor[4] = {};
    UINT sampleMask = 0;
    ID3D11DepthStencilState* depth = nullptr;
    UINT stencilReference = 0;
    ID3D11RasterizerState* rasterizer = nullptr;
};

// Only slot 0 of each stage's buffers, views and samplers is saved, the only slots a text draw
// changes.
void SaveBindings(ID3D11DeviceContext* context, SavedBindings* saved) {
    context->IAGetInputLayout(&saved->layout);
    context->IAGetPrimitiveTopology(&saved->topology);
    context->IAGetVertexBuffers(0, 1, &saved->vertexBuffer, &saved->stride, &saved->offset);
    context->VSGetShader(&saved->vertexShader, nullptr, nullptr);
    context->PSGetShader(&saved->pixelShader, nullptr, nullptr);
    context->VSGetConstantBuffers(0, 1, &saved->vertexConstants);
    context->PSGetConstantBuffers(0, 1, &saved->pixelConstants);
    context->PSGetShaderResources(0, 1, &saved->texture);
    context->PSGetSamplers(0, 1, &saved->sampler);
    context->OMGetBlendState(&saved->blend, saved->blendFactor, &saved->sampleMask);
    context->OMGetDepthStencilState(&saved->depth, &saved->stencilReference);
    context->RSGetState(&saved->rasterizer);
}

// Puts the saved bindings back, null ones included, which clears what the text draw set.
void RestoreBindings(ID3D11DeviceContext* context, SavedBindings* saved) {
    context->IASetInputLayout(saved->layout);
    context->IASetPrimitiveTopology(saved->topology);
    context->IASetVertexBuffers(0, 1, &saved->vertexBuffer, &saved->stride, &saved->offset);
    context->VSSetShader(saved->vertexShader, nullptr, 0);
    context->PSSetShader(saved->pixelShader, nullptr, 0);
    context->VSSetConstantBuffers(0, 1, &saved->vertexConstants);
    context->PSSetConstantBuffers(0, 1, &saved->pixelConstants);
    context->PSSetShaderResources(0, 1, &saved->texture);
    context->PSSetSamplers(0, 1, &saved->sampler);
    context->OMSetBlendState(saved->blend, saved->blendFactor, saved->sampleMask);
    context->OMSetDepthStencilState(saved->depth, saved->stencilReference);
    context->RSSetState(saved->rasterizer);
    // The getters took a reference on each object.
    ReleaseObject(saved->layout);
    ReleaseObject(saved->vertexBuffer);
    ReleaseObject(saved->vertexShader);
    ReleaseObject(saved->pixelShader);
    ReleaseObject(saved->vertexConstants);
    ReleaseObject(saved->pixelConstants);
    ReleaseObject(saved->texture);
    ReleaseObject(saved->sampler);
    ReleaseObject(saved->blend);
    ReleaseObject(saved->depth);
    ReleaseObject(saved->rasterizer);
}
} // namespace

Status CreateFontFactory(uint32_t version, FontFactory** factory) {
    *factory = nullptr;
    // Any other version makes no factory and leaves it null.
    if (version != FontWrapperVersion) {
        return StatusInvalidArgument;
    }
    *factory = new FontFactory{version};
    return StatusOk;
}

void ReleaseFontFactory(FontFactory* factory) {
    delete factory;
}

Status CreateFontWrapper(FontFactory* factory, GpuDevice* device, const wchar_t* family,
                         FontWrapper** wrapper) {
    *wrapper = nullptr;
    if (factory == nullptr || device == nullptr || family == nullptr) {
        return StatusInvalidArgument;
    }
    // Any failed step below releases what was made so far and leaves *wrapper null.
    auto* created = new FontWrapper;
    // The CPU-side atlas lives only until the texture is made from it.
    AtlasPacker atlas;
    Status status = RasteriseFont(family, created, &atlas);
    // Statuses and HRESULTs share their sign rule, so a value of zero or more is success.
    if (status >= 0) {
        status = CreateAtlasTexture(D3dOf(device), atlas, created);
    }
    if (status >= 0) {
        status = CreateTextProgram(D3dOf(device), created);
    }
    if (status >= 0) {
        status = CreateDrawObjects(D3dOf(device), created);
    }
    if (status < 0) {
        ReleaseFontWrapper(created);
        return status;
    }
    *wrapper = created;
    return StatusOk;
}

void ReleaseFontWrapper(FontWrapper* wrapper) {
    if (wrapper == nullptr) {
        return;
    }
    ReleaseObject(wrapper->atlas);
    ReleaseObject(wrapper->sampler);
    ReleaseObject(wrapper->vertexShader);
    ReleaseObject(wrapper->pixelShader);
    ReleaseObject(wrapper->layout);
    ReleaseObject(wrapper->vertexBuffer);
    ReleaseObject(wrapper->constants);
    ReleaseObject(wrapper->blend);
    ReleaseObject(wrapper->depth);
    ReleaseObject(wrapper->rasterizer);
    delete wrapper;
}

void DrawString(FontWrapper* wrapper, GpuContext* gpuContext, const wchar_t* text, float size,
                float x, float y, uint32_t color, uint32_t) {
    if (wrapper == nullptr || gpuContext == nullptr || text == nullptr || size <= 0.0f) {
        return;
    }
    // The scale is the requested size over the rasterised size; for example, if RasterPixels is
    // 10, a size of 20 doubles every quad.
    const auto vertexCount = static_cast<UINT>(LayOutText(
        wrapper->glyphSet, wrapper->vertices, text, size / static_cast<float>(RasterPixels), x, y));
    // A string that lays out no quads draws nothing and touches no state.
    if (vertexCount == 0) {
        return;
    }
    ID3D11DeviceContext* context = D3dOf(gpuContext);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Write-discard hands out fresh memory, so quads of an earlier draw that the GPU may still be
    // reading are not overwritten.
    if (FAILED(context->Map(wrapper->vertexBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
        return;
    }
    std::memcpy(mapped.pData, wrapper->vertices, vertexCount * sizeof(TextVertex));
    context->Unmap(wrapper->vertexBuffer, 0);

    UINT viewportCount = 1;
    D3D11_VIEWPORT viewport{};
    // The current viewport's size turns pixels into clip space in the shader; with no viewport or
    // an empty one nothing is drawn.
    context->RSGetViewports(&viewportCount, &viewport);
    if (viewportCount == 0 || viewport.Width <= 0.0f || viewport.Height <= 0.0f) {
        return;
    }
    if (FAILED(context->Map(wrapper->constants, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
        return;
    }
    // ColorChannel(color, 0) feeds red and ColorChannel(color, 24) feeds alpha, matching the
    // float4 order the shader reads.
    const TextConstants constants = {{viewport.Width, viewport.Height},
                                     {0.0f, 0.0f},
                                     {ColorChannel(color, 0), ColorChannel(color, 8),
                                      ColorChannel(color, 16), ColorChannel(color, 24)}};
    std::memcpy(mapped.pData, &constants, sizeof constants);
    context->Unmap(wrapper->constants, 0);

    SavedBindings saved;
    // Taken before any binding changes, so that RestoreBindings puts back exactly what the caller
    // had bound.
    SaveBindings(context, &saved);
    const UINT stride = sizeof(TextVertex);
    const UINT offset = 0;
    context->IASetInputLayout(wrapper->layout);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->IASetVertexBuffers(0, 1, &wrapper->vertexBuffer, &stride, &offset);
    context->VSSetShader(wrapper->vertexShader, nullptr, 0);
    context->PSSetShader(wrapper->pixelShader, nullptr, 0);
    context->VSSetConstantBuffers(0, 1, &wrapper->constants);
    context->PSSetConstantBuffers(0, 1, &wrapper->constants);
    context->PSSetShaderResources(0, 1, &wrapper->atlas);
    context->PSSetSamplers(0, 1, &wrapper->sampler);
    // The blend state uses no blend factor, so none is given, and the sample mask lets every
    // sample through.
    context->OMSetBlendState(wrapper->blend, nullptr, 0xFFFFFFFFu);
    context->OMSetDepthStencilState(wrapper->depth, 0);
    context->RSSetState(wrapper->rasterizer);
    context->Draw(vertexCount, 0);
    RestoreBindings(context, &saved);
}

// Strings are drawn one by one, each at once.
void BeginTextBatch(GpuContext*) {}

// Nothing to flush, since DrawString has already drawn its string.
void EndTextBatch(GpuContext*) {}

// The faces are made when their wrappers are.
void PrepareFontFaces(const wchar_t* const*, size_t) {}

// Always true, since nothing is prepared ahead.
bool FontPreparationOver() {
    return true;
}
