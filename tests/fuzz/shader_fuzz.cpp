// libFuzzer target of the shader path: each input is saved as a shader file in a working
// folder of the target's own and compiled by the real reader and compiler, with their limits
// (the file's size, bracket nesting, macro expansion, the compiling thread's stack and time).
// Whatever the file holds, the compilation must end with a status, never a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

#include "platform/sdl_gl/gl_shared.h"
#include "platform/sdl_gl/shader_source_limits.h"
#include "platform/shader_compiler.h"
#include "platform/window.h"

// The device's vertex array, which only input layouts use: the target makes none.
GLuint SharedVertexArray() {
    return 0;
}

// The target has no window that could be asked to close while a compilation is waited for.
bool PlatformCloseRequested() {
    return false;
}

namespace {
int WorkFolder = -1;
int StartFolder = -1;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/velmora-shader-fuzz-XXXXXX";
    const char* folder = mkdtemp(pattern);
    WorkFolder = folder != nullptr ? open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    StartFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (WorkFolder < 0 || StartFolder < 0) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (NestingDepth(text) < 0 || ExpandedTokenEstimate(text, 1u << 20) > (1u << 20)) {
        std::abort();
    }
    if (fchdir(WorkFolder) != 0) {
        std::abort();
    }
    if (FILE* file = std::fopen("fuzz.hlsl", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    for (const char* profile : {"vs_4_0", "ps_4_0"}) {
        CompiledShader* code = nullptr;
        const Status status = CompileShaderFromFile(L"fuzz.hlsl", "main", profile, &code);
        if ((status >= 0) != (code != nullptr)) {
            std::abort();
        }
        ReleaseCompiledShader(code);
    }
    if (fchdir(StartFolder) != 0) {
        std::abort();
    }
    return 0;
}
