/*
 * Counts X errors between BeginNotingXErrors and EndNotingXErrors by putting a counting handler in
 * Xlib's place; End first syncs the window's X11 connection so that errors of requests still in
 * flight are counted, then puts the earlier handler back.
 */
#include "platform/sdl_gl/x11_errors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {
using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);

struct XErrorNotes {
    XErrorHandlerFunction previous = nullptr;
    bool noting = false;
    int errors = 0;
} Notes;

int NoteXError(Display*, XErrorEvent*) {
    ++Notes.errors;
    return 0;
}
} // namespace

void BeginNotingXErrors() {
    Notes.errors = 0;
    // A second Begin without an End keeps the handler saved by the first.
    if (!Notes.noting) {
        Notes.previous = XSetErrorHandler(NoteXError);
        Notes.noting = true;
    }
}

bool EndNotingXErrors(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11) {
        XSync(info.info.x11.display, False);
    }
    if (Notes.noting) {
        XSetErrorHandler(Notes.previous);
        Notes.noting = false;
    }
    return Notes.errors > 0;
}
