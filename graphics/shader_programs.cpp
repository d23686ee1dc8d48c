/*
 * Builds the three shader programs at start-up and binds them while drawing. PrecompileShaders
 * queues the six compilations early. LoadShaders then runs LoadShaderProgram on main, test and
 * plain in turn. Each load compiles the vertex code, creates the vertex shader and the input
 * layout from it, then compiles and creates the pixel shader. Step statuses land in LastStatus, so
 * a failed load returns the status its report left there. BindShaderProgram sets a loaded
 * program's objects on the context and nulls the other stages.
 */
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

constexpr const char* VertexEntry = "VShader";
constexpr const char* VertexProfile = "vs_4_0";
constexpr const char* PixelEntry = "PShader";
constexpr const char* PixelProfile = "ps_4_0";
constexpr size_t PathLength = 260;

void ShaderPath(const wchar_t* name, wchar_t (&path)[PathLength]) {
    // A name is formatted into a path relative to the working directory; "plain" becomes
    // .\Shaders\plain.hlsl.
    std::swprintf(path, PathLength, L".\\Shaders\\%ls.hlsl", name);
}

// Compiled code is needed only until the objects made from it exist.
struct CompiledCode {
    // The destructor releases the code on every return path, including each early failure return
    // in LoadShaderProgram.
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

// Stores a step's status and reports it when it is a failure; true to stop. A compilation or
// a shader's creation that a close request cut short is no failure of the shader: the stage
// stops without its box, and start-up ends as the request asks.
bool StepFailed(int32_t failure, Status status) {
    // A cancelled step reports nothing, but it still returns true, so the load stops and
    // LastStatus holds the cancellation.
    if (status == StatusCancelled) {
        LastStatus = status;
        return true;
    }
    return FailureReported(LastStatus, failure, status);
}
} // namespace

ShaderProgram MainProgram;
ShaderProgram SceneProgram;
ShaderProgram PlainProgram;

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
    wchar_t path[PathLength];
    ShaderPath(name, path);

    // The vertex code must live until CreateInputLayout, which takes it as its third source
    // argument.
    CompiledCode vertexCode;
    if (StepFailed(FailureShaderCompile,
                   CompileShaderFromFile(path, VertexEntry, VertexProfile, &vertexCode.code))) {
        return false;
    }
    if (StepFailed(FailureShaderCreate,
                   CreateVertexShader(Device(), vertexCode.code, &program.vertexShader))) {
        return false;
    }
    // This step calls FailureReported directly instead of StepFailed, so a cancelled status gets
    // no special handling here.
    if (FailureReported(LastStatus, FailureInputLayout,
                        CreateInputLayout(Device(), ColorVertexLayout, 2, vertexCode.code,
                                          &program.inputLayout))) {
        return false;
    }
    CompiledCode pixelCode;
    if (StepFailed(FailureShaderCompile,
                   CompileShaderFromFile(path, PixelEntry, PixelProfile, &pixelCode.code))) {
        return false;
    }
    if (StepFailed(FailureShaderCreate,
                   CreatePixelShader(Device(), pixelCode.code, &program.pixelShader))) {
        return false;
    }
    // loaded is set only after all five steps succeed. After a partial failure some objects exist
    // while loaded stays false; the destructor still releases them.
    program.loaded = true;
    return true;
}

void PrecompileShaders() {
    // These names and their order match the three loads in LoadShaders.
    static constexpr const wchar_t* Names[] = {L"main", L"test", L"plain"};
    wchar_t paths[3][PathLength];
    ShaderCompileRequest requests[6];
    for (size_t i = 0; i < 3; ++i) {
        ShaderPath(Names[i], paths[i]);
        // The request at 2i is file i's vertex stage and the one at 2i + 1 its pixel stage.
        requests[2 * i] = ShaderCompileRequest{paths[i], VertexEntry, VertexProfile};
        requests[2 * i + 1] = ShaderCompileRequest{paths[i], PixelEntry, PixelProfile};
    }
    PrecompileShaderFiles(requests, 6);
}

Status LoadShaders() {
    LogWrite(L"Loading shaders... ");
    // && stops at the first failure, so programs after it are never loaded and keep loaded false.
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
    // Binding an unloaded program changes no stage, so whatever was bound stays bound.
    if (!program.loaded) {
        return;
    }
    GpuContext* const context = Context();
    SetVertexShader(context, program.vertexShader);
    SetPixelShader(context, program.pixelShader);
    SetInputLayout(context, program.inputLayout);
    // These four pointers are always null, so these calls clear the stages.
    SetGeometryShader(context, program.geometryShader);
    SetHullShader(context, program.hullShader);
    SetComputeShader(context, program.computeShader);
    SetDomainShader(context, program.domainShader);
}
