#include <cstdio>
#include <cstdlib>

#include "app/entry.h"
#include "app/frame_dump.h"
#include "platform/font_wrapper.h"
#include "platform/shader_compiler.h"
#include "services/journal.h"

int main() {
    const int code = JournalExitCode(WinMain(nullptr, nullptr, "", ProcessShowCommand()));
    // A start-up that a close request ended may leave the precompiling worker and the font
    // preparation running; the worker's compilation is ended.
    const bool compilerReleased = ReleaseShaderCompiler();
    const bool fontsReleased = FontPreparationOver();
    CloseFrameDump();
    CloseJournal();
    if (!compilerReleased || !fontsReleased) {
        // A compilation past its time limit, or start-up work, still runs: the process ends
        // without the destructors of the libraries it uses.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
