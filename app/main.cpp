#include "app/entry.h"
#include "app/frame_dump.h"
#include "platform/shader_compiler.h"
#include "services/journal.h"

int main() {
    const int code = WinMain(nullptr, nullptr, "", ShowCommandNormal);
    // A start-up that ended before the shader stage leaves the precompiling worker to finish.
    ReleaseShaderCompiler();
    CloseFrameDump();
    CloseJournal();
    return code;
}
