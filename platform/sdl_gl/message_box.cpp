#include "platform/message_box.h"
#include "platform/sdl_gl/sdl_video.h"
#include "platform/sdl_gl/startup_workers.h"
#include "platform/sdl_gl/wide_text.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// The process that forks, noted just before each fork.
pid_t ForkingProcess = 0;

void NoteForkingProcess() {
    ForkingProcess = getpid();
}

// In every child: ends with the thread that made it, or at once when that is already gone.
void EndWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != ForkingProcess) {
        _exit(1);
    }
}

// SDL shows a box from a child process of its own (and a helper program, zenity, from
// another): once the program ends, by a signal too, the box goes with it.
void EndBoxesWithTheProgram() {
    static const bool registered = pthread_atfork(NoteForkingProcess, nullptr, EndWithParent) == 0;
    static_cast<void>(registered);
}
} // namespace

int ShowMessageBox(WindowHandle owner, const wchar_t* text, const wchar_t* caption) {
    static char utf8Text[2048];
    static char utf8Caption[256];
    WideToUtf8(text != nullptr ? text : L"", utf8Text, sizeof utf8Text);
    WideToUtf8(caption != nullptr ? caption : L"", utf8Caption, sizeof utf8Caption);

    // The text reaches standard error every time, so a failure is never lost, whatever
    // becomes of the box.
    std::fprintf(stderr, "%s: %s\n", utf8Caption, utf8Text);
    std::fflush(stderr);
    // Without a display there is no box: SDL would hand it to a helper program (zenity) that
    // fails there without a word.
    if (!SdlReachesADisplay()) {
        return MessageBoxResultOk;
    }
    // The box's child must not start while start-up's other threads may hold a lock it needs.
    WaitForFontPreparation();
    WaitForShaderPrecompile();
    EndBoxesWithTheProgram();
    LeaveCloseSignalsToTheSystem();
    // A confined, hidden cursor would make the box unusable.
    if (SDL_GetRelativeMouseMode() == SDL_TRUE) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
    }
    const SDL_MessageBoxButtonData ok = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                                             SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                         MessageBoxResultOk, "OK"};
    const SDL_MessageBoxData box = {
        SDL_MESSAGEBOX_INFORMATION, SdlWindowOf(owner), utf8Caption, utf8Text, 1, &ok, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) == 0) {
        return MessageBoxResultOk;
    }
    // A Wayland window's box needs a helper program (zenity) that may be missing; without an
    // owner SDL also tries the X server that a Wayland desktop runs beside it (XWayland).
    SDL_MessageBoxData ownerless = box;
    ownerless.window = nullptr;
    SDL_ShowMessageBox(&ownerless, &pressed);
    return MessageBoxResultOk;
}
