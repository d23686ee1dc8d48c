#include <cstdio>
#include <cstdlib>

#include "app/entry.h"
#include "app/frame_dump.h"
#include "platform/shader_compiler.h"
#include "services/journal.h"

int main() {
    const int code = JournalExitCode(WinMain(nullptr, nullptr, "", ProcessShowCommand()));
    // A start-up that ended before the shader stage leaves the precompiling worker to finish.
    const bool compilerReleased = ReleaseShaderCompiler();
    CloseFrameDump();
    CloseJournal();
    if (!compilerReleased) {
        // A compilation past its time limit still runs: the process ends without the
        // destructors of the libraries it uses.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
