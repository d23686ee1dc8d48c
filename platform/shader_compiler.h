#pragma once
// Run-time shader compilation: HLSL source files become shader objects of the device, and an
// input layout ties the one vertex format to a vertex shader's inputs by semantic.
#include <cstddef>
#include <cstdint>

#include "platform/gpu_types.h"
#include "platform/status.h"

// Compiled code of one stage (the result of compiling one entry point of a source file).
struct CompiledShader;
struct VertexShader;
struct PixelShader;
struct InputLayout;
// Stages the system never fills; they exist so that binding a program can clear them.
struct GeometryShader;
struct HullShader;
struct ComputeShader;
struct DomainShader;

enum class VertexElementFormat : uint8_t {
    Float3, // three 32-bit floats
    Float4, // four 32-bit floats
};

// Places an element right after the previous one.
inline constexpr uint32_t AppendAlignedElement = 0xFFFFFFFFu;

// One element of an input layout. All elements read per-vertex data from input slot 0.
struct InputElementDesc {
    const char* semanticName;
    uint32_t semanticIndex;
    VertexElementFormat format;
    uint32_t byteOffset; // or AppendAlignedElement
};

// Compiles the entry point of a source file under a profile ("vs_4_0", "ps_4_0", ...).
// The path is relative to the working directory; '\' and '/' both separate folders.
// A missing file gives 0x80070002 (other read errors their own status), a source that does
// not compile or lacks the entry point gives 0x80004005, an unknown profile 0x80070057.
// The compiler's own messages are not kept. The compiler is created by the first call.
Status CompileShaderFromFile(const wchar_t* path, const char* entryPoint, const char* profile,
                             CompiledShader** code);
// One compilation to do ahead.
struct ShaderCompileRequest {
    const wchar_t* path;
    const char* entryPoint;
    const char* profile;
};
// Starts compiling the requests on a worker thread (the compiler's creation included), so
// that they overlap whatever the caller does next; the worker touches nothing else and reads
// each file once for all the requests that name it. A later CompileShaderFromFile of the same
// file, entry point and profile takes the worker's reading and result (its read status, or
// its compilation's) instead of reading the file again. Only the first call starts a worker.
void PrecompileShaderFiles(const ShaderCompileRequest* requests, size_t count);
// Waits for the worker, frees its unused results and the compiler that the compilations
// share; the next compilation creates the compiler again. False when a compilation ran past
// its time limit and its thread is still running: the process must then end without running
// the destructors of the libraries that thread uses (std::_Exit).
bool ReleaseShaderCompiler();
void ReleaseCompiledShader(CompiledShader* code);

// Shader objects from compiled code of the matching stage; 0x80070057 for code of another
// stage or when there is no device, 0x80004005 when the device rejects the code.
Status CreateVertexShader(GpuDevice* device, const CompiledShader* code, VertexShader** shader);
Status CreatePixelShader(GpuDevice* device, const CompiledShader* code, PixelShader** shader);
// An input layout validated against the vertex shader's compiled code: every input of the
// shader must name a semantic of the layout and be a float vector that the element's format
// can feed; otherwise 0x80070057.
Status CreateInputLayout(GpuDevice* device, const InputElementDesc* elements, size_t count,
                         const CompiledShader* vertexCode, InputLayout** layout);

void ReleaseVertexShader(VertexShader* shader);
void ReleasePixelShader(PixelShader* shader);
void ReleaseInputLayout(InputLayout* layout);

// Binding on the immediate context; a null object clears its stage.
void SetVertexShader(GpuContext* context, VertexShader* shader);
void SetPixelShader(GpuContext* context, PixelShader* shader);
void SetInputLayout(GpuContext* context, InputLayout* layout);
void SetGeometryShader(GpuContext* context, GeometryShader* shader);
void SetHullShader(GpuContext* context, HullShader* shader);
void SetComputeShader(GpuContext* context, ComputeShader* shader);
void SetDomainShader(GpuContext* context, DomainShader* shader);
