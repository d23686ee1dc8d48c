// Whether the window system shows a GL window opaque whatever alpha its framebuffer holds.
// Elsewhere than on X11 it is not known to, and a window with alpha is filled before presents.
#include "platform/sdl_gl/sdl_video.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>

namespace {
// X11: a window whose visual has no bits beyond its colour masks holds no alpha, and the
// server or a compositor shows every pixel of it at full (a depth-24 window). A depth-32
// visual keeps alpha, which a compositor blends by.
bool VisualIsOpaque(Display* display, ::Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.visual == nullptr) {
        return false;
    }
    const Visual& visual = *attributes.visual;
    const int colourBits = std::popcount(visual.red_mask) + std::popcount(visual.green_mask) +
                           std::popcount(visual.blue_mask);
    return attributes.depth <= colourBits;
}
} // namespace

bool WindowShownOpaque(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
        return false;
    }
    return info.subsystem == SDL_SYSWM_X11 &&
           VisualIsOpaque(info.info.x11.display, info.info.x11.window);
}
