#include "app/entry.h"
#include "platform/shader_compiler.h"

int main() {
    const int code = WinMain(nullptr, nullptr, "", ShowCommandNormal);
    // A start-up that ended before the shader stage leaves the precompiling worker to finish.
    ReleaseShaderCompiler();
    return code;
}
