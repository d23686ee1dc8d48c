#pragma once
// The shader programs: each HLSL file of Shaders/ compiled at start-up into a vertex shader,
// a pixel shader and the input layout of the one vertex format.
#include "platform/shader_compiler.h"
#include "platform/status.h"

struct ShaderProgram {
    bool loaded = false; // true once the vertex shader, pixel shader and layout exist
    VertexShader* vertexShader = nullptr;
    PixelShader* pixelShader = nullptr;
    InputLayout* inputLayout = nullptr;
    // Never filled: binding a program clears these stages.
    GeometryShader* geometryShader = nullptr;
    HullShader* hullShader = nullptr;
    ComputeShader* computeShader = nullptr;
    DomainShader* domainShader = nullptr;

    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    // Releases the vertex shader, pixel shader and input layout, each where present.
    ~ShaderProgram();
};

// Starts compiling the three files ahead, off the main thread, so that the compiler's creation
// and the compilations overlap the window and device creation; LoadShaders takes the results
// where the files are unchanged and still reports every file in order as it would have.
void PrecompileShaders();
// The fourth start-up stage: main, test and plain, in that order. 0, or LastStatus after a
// reported failure.
Status LoadShaders();
// The three programs, built before the entry runs.
extern ShaderProgram MainProgram;  // Shaders/main.hlsl: checked at start-up, never bound
extern ShaderProgram SceneProgram; // Shaders/test.hlsl: the 3D scene
extern ShaderProgram PlainProgram; // Shaders/plain.hlsl: everything drawn in screen space

// Compiles Shaders/<name>.hlsl into program; false after reporting a failure (codes 48 to 50).
bool LoadShaderProgram(const wchar_t* name, ShaderProgram& program);
// Binds a loaded program's shaders and layout and clears the other stages; a program that
// is not loaded leaves everything as it was.
void BindShaderProgram(const ShaderProgram& program);
