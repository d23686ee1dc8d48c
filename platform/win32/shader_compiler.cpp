// Run-time HLSL through D3DCompileFromFile, shader objects and input layouts on the Direct3D 11
// device, and the stage bindings of the immediate context.
#include "platform/shader_compiler.h"

#include <cstring>
#include <d3dcompiler.h>

#include "platform/win32/d3d11_handles.h"

// Compiled code with the stage its profile named.
struct CompiledShader {
    // The record owns this reference: ReleaseCompiledShader releases it and deletes the record.
    ID3DBlob* blob = nullptr;
    // The creators check this: a vertex shader and an input layout take only 'v' code, and a pixel
    // shader takes only 'p' code, so code from "ps_5_0" given to CreateVertexShader fails with
    // StatusInvalidArgument.
    char stage = 0; // 'v' vertex, 'p' pixel, or the first letter of another stage
};

namespace {
// The profiles of Direct3D 11's shader models 4.0 to 5.0 for the stages of the system.
bool KnownProfile(const char* profile) {
    // The match is exact and case-sensitive. Hull and domain profiles appear only at 5.0, and any
    // other profile is refused before the compiler is called.
    static const char* const Profiles[] = {"vs_4_0", "vs_4_1", "vs_5_0", "ps_4_0", "ps_4_1",
                                           "ps_5_0", "gs_4_0", "gs_4_1", "gs_5_0", "cs_4_0",
                                           "cs_4_1", "cs_5_0", "hs_5_0", "ds_5_0"};
    for (const char* known : Profiles) {
        if (std::strcmp(profile, known) == 0) {
            return true;
        }
    }
    return false;
}

// Float3 maps to three 32-bit floats, and every other format value falls to four.
DXGI_FORMAT FormatOf(VertexElementFormat format) {
    return format == VertexElementFormat::Float3 ? DXGI_FORMAT_R32G32B32_FLOAT
                                                 : DXGI_FORMAT_R32G32B32A32_FLOAT;
}
} // namespace

// No macros, include handler or flags are passed, and the compiler's error text is not requested,
// so a failure shows only as its HRESULT, which is returned as the status.
Status CompileShaderFromFile(const wchar_t* path, const char* entryPoint, const char* profile,
                             CompiledShader** code) {
    *code = nullptr;
    // Since *code is already null here, every refused call leaves the caller nothing to release.
    if (path == nullptr || entryPoint == nullptr || profile == nullptr || !KnownProfile(profile)) {
        return StatusInvalidArgument;
    }
    ID3DBlob* blob = nullptr;
    const HRESULT result =
        D3DCompileFromFile(path, nullptr, nullptr, entryPoint, profile, 0, 0, &blob, nullptr);
    if (FAILED(result)) {
        return result;
    }
    *code = new CompiledShader{blob, profile[0]};
    // This returns the compiler's own result rather than StatusOk, so a nonzero success code
    // reaches the caller unchanged.
    return result;
}

void PrecompileShaderFiles(const ShaderCompileRequest*, size_t) {
    // The system's compiler needs no start-up of its own, so every compilation is done when
    // it is asked for.
}

bool ReleaseShaderCompiler() {
    // The compiler library keeps no object between compilations.
    return true;
}

// Null is ignored. Any other record must come from CompileShaderFromFile, and its blob is released
// before the record is deleted.
void ReleaseCompiledShader(CompiledShader* code) {
    if (code != nullptr) {
        code->blob->Release();
        delete code;
    }
}

// The output is cleared first. A null device or code, or code of another stage, is refused without
// touching the device.
Status CreateVertexShader(GpuDevice* device, const CompiledShader* code, VertexShader** shader) {
    *shader = nullptr;
    if (device == nullptr || code == nullptr || code->stage != 'v') {
        return StatusInvalidArgument;
    }
    ID3D11VertexShader* created = nullptr;
    return Created(D3dOf(device)->CreateVertexShader(code->blob->GetBufferPointer(),
                                                     code->blob->GetBufferSize(), nullptr,
                                                     &created),
                   created, shader);
}

Status CreatePixelShader(GpuDevice* device, const CompiledShader* code, PixelShader** shader) {
    *shader = nullptr;
    if (device == nullptr || code == nullptr || code->stage != 'p') {
        return StatusInvalidArgument;
    }
    ID3D11PixelShader* created = nullptr;
    return Created(D3dOf(device)->CreatePixelShader(code->blob->GetBufferPointer(),
                                                    code->blob->GetBufferSize(), nullptr, &created),
                   created, shader);
}

Status CreateInputLayout(GpuDevice* device, const InputElementDesc* elements, size_t count,
                         const CompiledShader* vertexCode, InputLayout** layout) {
    *layout = nullptr;
    // The array is fixed at the input-assembler slot count, so the layout is built without
    // allocation, and more elements than that are refused.
    constexpr size_t MaxElements = D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
    if (device == nullptr || vertexCode == nullptr || vertexCode->stage != 'v' ||
        count > MaxElements || (count > 0 && elements == nullptr)) {
        return StatusInvalidArgument;
    }
    D3D11_INPUT_ELEMENT_DESC system[MaxElements] = {};
    // Every element reads slot 0 per vertex at the caller's byte offset. Zero elements with a null
    // array is accepted.
    for (size_t i = 0; i < count; ++i) {
        system[i].SemanticName = elements[i].semanticName;
        system[i].SemanticIndex = elements[i].semanticIndex;
        system[i].Format = FormatOf(elements[i].format);
        system[i].InputSlot = 0;
        system[i].AlignedByteOffset = elements[i].byteOffset;
        system[i].InputSlotClass = D3D11_INPUT_PER_VERTEX_DATA;
    }
    ID3D11InputLayout* created = nullptr;
    return Created(D3dOf(device)->CreateInputLayout(system, static_cast<UINT>(count),
                                                    vertexCode->blob->GetBufferPointer(),
                                                    vertexCode->blob->GetBufferSize(), &created),
                   created, layout);
}

void ReleaseVertexShader(VertexShader* shader) {
    ReleaseAs<ID3D11VertexShader>(shader);
}
void ReleasePixelShader(PixelShader* shader) {
    ReleaseAs<ID3D11PixelShader>(shader);
}
void ReleaseInputLayout(InputLayout* layout) {
    ReleaseAs<ID3D11InputLayout>(layout);
}

// A null shader unbinds the stage, and no class instances are passed by any of these setters.
void SetVertexShader(GpuContext* context, VertexShader* shader) {
    D3dOf(context)->VSSetShader(D3dOf(shader), nullptr, 0);
}
void SetPixelShader(GpuContext* context, PixelShader* shader) {
    D3dOf(context)->PSSetShader(D3dOf(shader), nullptr, 0);
}
void SetInputLayout(GpuContext* context, InputLayout* layout) {
    D3dOf(context)->IASetInputLayout(D3dOf(layout));
}
void SetGeometryShader(GpuContext* context, GeometryShader* shader) {
    D3dOf(context)->GSSetShader(D3dOf(shader), nullptr, 0);
}
void SetHullShader(GpuContext* context, HullShader* shader) {
    D3dOf(context)->HSSetShader(D3dOf(shader), nullptr, 0);
}
void SetComputeShader(GpuContext* context, ComputeShader* shader) {
    D3dOf(context)->CSSetShader(D3dOf(shader), nullptr, 0);
}
void SetDomainShader(GpuContext* context, DomainShader* shader) {
    D3dOf(context)->DSSetShader(D3dOf(shader), nullptr, 0);
}
