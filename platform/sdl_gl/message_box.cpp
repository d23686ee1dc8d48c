#include "platform/message_box.h"
#include "platform/sdl_gl/sdl_video.h"
#include "platform/sdl_gl/wide_text.h"

#include <cstdio>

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
