#include "graphics/shader_programs.h"

#include <cwchar>

#include "graphics/graphics_context.h"
#include "services/app_state.h"
#include "services/debug_console.h"
#include "services/failure_report.h"

namespace {
// The one vertex format, ColorVertex: position (3 floats) then colour (4 floats), 28 bytes.
constexpr InputElementDesc ColorVertexLayout[] = {
    {"POSITION", 0, VertexElementFormat::Float3, 0},
    {"COLOR", 0, VertexElementFormat::Float4, AppendAlignedElement},
};

// Compiled code is needed only until the objects made from it exist.
struct CompiledCode {
    CompiledShader* code = nullptr;
    CompiledCode() = default;
    CompiledCode(const CompiledCode&) = delete;
    CompiledCode& operator=(const CompiledCode&) = delete;
    ~CompiledCode() { ReleaseCompiledShader(code); }
};

GpuDevice* Device() {
    return GraphicsContext.device;
}

GpuContext* Context() {
    return GraphicsContext.context;
}
} // namespace

ShaderProgram::~ShaderProgram() {
    if (vertexShader != nullptr) {
        ReleaseVertexShader(vertexShader);
    }
    if (pixelShader != nullptr) {
        ReleasePixelShader(pixelShader);
    }
    if (inputLayout != nullptr) {
        ReleaseInputLayout(inputLayout);
    }
}

bool LoadShaderProgram(const wchar_t* name, ShaderProgram& program) {
    wchar_t path[260];
    std::swprintf(path, 260, L".\\Shaders\\%ls.hlsl", name);

    CompiledCode vertexCode;
    if (!ReportFailure(LastStatus, FailureShaderCompile,
                       CompileShaderFromFile(path, "VShader", "vs_4_0", &vertexCode.code))) {
        return false;
    }
    if (!ReportFailure(LastStatus, FailureShaderCreate,
                       CreateVertexShader(Device(), vertexCode.code, &program.vertexShader))) {
        return false;
    }
    if (!ReportFailure(LastStatus, FailureInputLayout,
                       CreateInputLayout(Device(), ColorVertexLayout, 2, vertexCode.code,
                                         &program.inputLayout))) {
        return false;
    }
    CompiledCode pixelCode;
    if (!ReportFailure(LastStatus, FailureShaderCompile,
                       CompileShaderFromFile(path, "PShader", "ps_4_0", &pixelCode.code))) {
        return false;
    }
    if (!ReportFailure(LastStatus, FailureShaderCreate,
                       CreatePixelShader(Device(), pixelCode.code, &program.pixelShader))) {
        return false;
    }
    program.loaded = true;
    return true;
}

Status LoadShaders() {
    LogWrite(L"Loading shaders... ");
    const bool loaded = LoadShaderProgram(L"main", MainProgram) &&
                        LoadShaderProgram(L"test", SceneProgram) &&
                        LoadShaderProgram(L"plain", PlainProgram);
    // The compiler is needed by this stage only.
    ReleaseShaderCompiler();
    if (!loaded) {
        return LastStatus;
    }
    LogWrite(L"done\n");
    return StatusOk;
}

void BindShaderProgram(const ShaderProgram& program) {
    if (!program.loaded) {
        return;
    }
    GpuContext* const context = Context();
    SetVertexShader(context, program.vertexShader);
    SetPixelShader(context, program.pixelShader);
    SetInputLayout(context, program.inputLayout);
    SetGeometryShader(context, program.geometryShader);
    SetHullShader(context, program.hullShader);
    SetComputeShader(context, program.computeShader);
    SetDomainShader(context, program.domainShader);
}
