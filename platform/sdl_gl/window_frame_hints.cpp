// The frame a window asks its window manager for, through the X11 hints every manager reads:
// a captioned window a title bar with the window menu and close box and a border, a pop-up
// window no decorations; neither anything that minimises, maximises or resizes it.
#include "platform/sdl_gl/sdl_video.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// The Motif window-manager hints: five 32-bit fields, stored as longs by Xlib.
struct MotifWmHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long MotifHintFunctions = 1ul << 0;
constexpr unsigned long MotifHintDecorations = 1ul << 1;
constexpr unsigned long MotifFunctionMove = 1ul << 2;
constexpr unsigned long MotifFunctionClose = 1ul << 5;
constexpr unsigned long MotifDecorationBorder = 1ul << 1;
constexpr unsigned long MotifDecorationTitle = 1ul << 3;
constexpr unsigned long MotifDecorationMenu = 1ul << 4;
} // namespace

void ApplyFrameHints(SDL_Window* window, WindowFrame frame, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return; // another windowing system: see KeepWindowSize
    }
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;

    // SDL writes these hints only where a window manager has already named them.
    MotifWmHints motif = {MotifHintFunctions | MotifHintDecorations,
                          MotifFunctionMove | MotifFunctionClose, 0, 0, 0};
    if (frame == WindowFrame::Captioned) {
        motif.decorations = MotifDecorationBorder | MotifDecorationTitle | MotifDecorationMenu;
    }
    const Atom motifAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, xwindow, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);

    // The smallest and largest size are the window's own: no sizing frame.
    XSizeHints* sizes = XAllocSizeHints();
    if (sizes != nullptr) {
        long supplied = 0;
        XGetWMNormalHints(display, xwindow, sizes, &supplied);
        sizes->flags |= PMinSize | PMaxSize;
        sizes->min_width = sizes->max_width = width;
        sizes->min_height = sizes->max_height = height;
        XSetWMNormalHints(display, xwindow, sizes);
        XFree(sizes);
    }
    XFlush(display);
}

bool SdlVideoIsWayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

void SizeWindowInDevicePixels(SDL_Window* window, int width, int height) {
    if (!SdlVideoIsWayland()) {
        return;
    }
    // SDL sizes the drawable by the largest scale of the outputs; made at the given size, the
    // window's drawable is that size times the scale.
    int logicalWidth = 0;
    int logicalHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSize(window, &logicalWidth, &logicalHeight);
    SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
    if (logicalWidth <= 0 || logicalHeight <= 0 || pixelWidth <= logicalWidth) {
        return;
    }
    const double scale = static_cast<double>(pixelWidth) / logicalWidth;
    // A size the scale does not divide is rounded: the compositor knows only whole units.
    const int scaledWidth = std::max(1, static_cast<int>(std::lround(width / scale)));
    const int scaledHeight = std::max(1, static_cast<int>(std::lround(height / scale)));
    SDL_SetWindowSize(window, scaledWidth, scaledHeight);
}

void KeepWindowSize(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem == SDL_SYSWM_X11) {
        return; // X11: the frame hints hold the size
    }
    // The toplevel's smallest and largest size are the window's, so a compositor keeps it at
    // its size (a tiling one floats it). SDL 2.26 sends them for a shown, resizable window
    // only; with both equal nothing can resize it. They reach the compositor before the first
    // frame does, which is when it places the window.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowMinimumSize(window, width, height);
    SDL_SetWindowMaximumSize(window, width, height);
}
