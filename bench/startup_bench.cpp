// Start-up costs of the shader and font stages on Mesa under a private Xvfb: creating the
// shader compiler, compiling each shipped file into a program, and the fonts stage.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "gpu/gl_test_context.h"
#include "graphics/fonts.h"
#include "graphics/shader_programs.h"

namespace {
GlTestContext Gl;

// One file compiled into a program (both stages, cross-compilation and GL linking) with the
// compiler already created, as for the second and third file of the stage.
void CompileFile(benchmark::State& state, const wchar_t* name) {
    CompiledShader* warm = nullptr;
    CompileShaderFromFile(L".\\Shaders\\plain.hlsl", "VShader", "vs_4_0", &warm);
    ReleaseCompiledShader(warm);
    for (auto _ : state) {
        ShaderProgram program;
        if (!LoadShaderProgram(name, program)) {
            state.SkipWithError("the file did not compile");
            break;
        }
        glFinish();
    }
    ReleaseShaderCompiler();
}

void BM_CompileMain(benchmark::State& state) {
    CompileFile(state, L"main");
}
void BM_CompileTest(benchmark::State& state) {
    CompileFile(state, L"test");
}
void BM_CompilePlain(benchmark::State& state) {
    CompileFile(state, L"plain");
}

// The whole shader stage as start-up runs it: the compiler is created by the first file.
void BM_ShaderStage(benchmark::State& state) {
    for (auto _ : state) {
        ShaderProgram general;
        ShaderProgram scene;
        ShaderProgram plain;
        const bool loaded = LoadShaderProgram(L"main", general) &&
                            LoadShaderProgram(L"test", scene) && LoadShaderProgram(L"plain", plain);
        ReleaseShaderCompiler();
        glFinish();
        if (!loaded) {
            state.SkipWithError("a file did not compile");
            break;
        }
    }
}

// Only the compiler's creation, measured as a first compilation minus a later one.
void BM_CompilerCreation(benchmark::State& state) {
    for (auto _ : state) {
        CompiledShader* code = nullptr;
        CompileShaderFromFile(L".\\Shaders\\plain.hlsl", "VShader", "vs_4_0", &code);
        ReleaseCompiledShader(code);
        ReleaseShaderCompiler();
    }
}

void BM_CompileOneStageWarm(benchmark::State& state) {
    CompiledShader* code = nullptr;
    CompileShaderFromFile(L".\\Shaders\\plain.hlsl", "VShader", "vs_4_0", &code);
    ReleaseCompiledShader(code);
    for (auto _ : state) {
        CompileShaderFromFile(L".\\Shaders\\plain.hlsl", "VShader", "vs_4_0", &code);
        ReleaseCompiledShader(code);
    }
    ReleaseShaderCompiler();
}

// The fonts stage: font configuration, both families resolved, glyphs rasterised and
// uploaded; released again by the shutdown step.
void BM_FontStage(benchmark::State& state) {
    for (auto _ : state) {
        if (LoadFonts() != StatusOk) {
            state.SkipWithError("the fonts stage failed");
            break;
        }
        glFinish();
        state.PauseTiming();
        ReleaseFiles();
        state.ResumeTiming();
    }
}

// One frame text as the frame draws it (CPU side of the draw).
void BM_DrawString(benchmark::State& state) {
    if (LoadFonts() != StatusOk) {
        state.SkipWithError("the fonts stage failed");
        return;
    }
    FormatTextBuffer(L"%.3f", -1234.5);
    for (auto _ : state) {
        DrawString(FontSet.courierFont, nullptr, TextBuffer, 10.0f, 100.0f, 100.0f, 0xFFFFFFFF, 0);
    }
    glFinish();
    ReleaseFiles();
}

BENCHMARK(BM_CompilerCreation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileOneStageWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileMain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompilePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaderStage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontStage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawString)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!StartGlTestContext(Gl, 1600, 900)) {
        std::fprintf(stderr, "no GL 4.5 context\n");
        return 1;
    }
    std::filesystem::current_path(VELMORA_SOURCE_DIR);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopGlTestContext(Gl);
    return 0;
}
