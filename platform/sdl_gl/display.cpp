#include "platform/display.h"
#include "platform/sdl_gl/sdl_video.h"
#include "platform/sdl_gl/wide_text.h"

#include <SDL_syswm.h>
#include <cstring>
#include <epoxy/glx.h>

// The graphics interface is SDL's video subsystem; its one adapter is the GL renderer that
// draws for SDL's displays, and the adapter's outputs are those displays.
struct DisplayInterface {
    int dummy = 0;
};
struct DisplayAdapter {
    int dummy = 0;
};
struct DisplayOutput {
    int displayIndex = 0;
};

namespace {
constexpr int MaxOutputs = 8;

struct DisplayObjects {
    DisplayInterface display;
    DisplayAdapter adapter;
    DisplayOutput outputs[MaxOutputs];
};

DisplayObjects Objects;

// Modes of 32 bits per pixel with 8-bit colour channels; other depths are not offered.
bool IsEightBitColorMode(const SDL_DisplayMode& mode) {
    return SDL_BYTESPERPIXEL(mode.format) == 4 && SDL_BITSPERPIXEL(mode.format) >= 24;
}

DisplayMode ToDisplayMode(const SDL_DisplayMode& mode) {
    // SDL reports whole hertz, 0 where the display reports none; both kept as given.
    return DisplayMode{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                       static_cast<uint32_t>(mode.refresh_rate), 1};
}

// The X display that the main window lives on, or null on any other windowing system.
Display* X11DisplayOfWindows() {
    SDL_Window* window = SdlWindowOf(LatestPlatformWindow());
    if (window == nullptr) {
        return nullptr;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}
} // namespace

bool SdlReachesADisplay() {
    return EnsureSdlVideo() && SdlDriverDrawsOnADisplay();
}

Status OpenDisplayInterface(DisplayInterface** display) {
    if (display == nullptr) {
        return StatusInvalidArgument;
    }
    if (!SdlReachesADisplay()) {
        *display = nullptr;
        return StatusNotFound;
    }
    *display = &Objects.display;
    return StatusOk;
}

Status EnumDisplayAdapter(DisplayInterface* display, uint32_t index, DisplayAdapter** adapter) {
    if (display == nullptr || adapter == nullptr) {
        return StatusInvalidArgument;
    }
    *adapter = nullptr;
    if (index != 0 || SDL_GetNumVideoDisplays() < 1) {
        return StatusNotFound;
    }
    *adapter = &Objects.adapter;
    return StatusOk;
}

Status EnumDisplayOutput(DisplayAdapter* adapter, uint32_t index, DisplayOutput** output) {
    if (adapter == nullptr || output == nullptr) {
        return StatusInvalidArgument;
    }
    *output = nullptr;
    const int displays = SDL_GetNumVideoDisplays();
    if (displays < 1 || index >= static_cast<uint32_t>(displays) || index >= MaxOutputs) {
        return StatusNotFound;
    }
    Objects.outputs[index].displayIndex = static_cast<int>(index);
    *output = &Objects.outputs[index];
    return StatusOk;
}

Status GetDisplayModeList(DisplayOutput* output, uint32_t* count, DisplayMode* modes) {
    if (output == nullptr || count == nullptr) {
        return StatusInvalidArgument;
    }
    const int all = SDL_GetNumDisplayModes(output->displayIndex);
    if (all < 0) {
        return StatusFail;
    }
    const uint32_t capacity = modes != nullptr ? *count : 0;
    uint32_t found = 0;
    for (int i = 0; i < all; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(output->displayIndex, i, &mode) != 0) {
            return StatusFail;
        }
        if (!IsEightBitColorMode(mode)) {
            continue;
        }
        if (modes != nullptr) {
            if (found == capacity) {
                break;
            }
            modes[found] = ToDisplayMode(mode);
        }
        ++found;
    }
    *count = found;
    return StatusOk;
}

Status GetAdapterDescription(DisplayAdapter* adapter, AdapterDescription* description) {
    if (adapter == nullptr || description == nullptr) {
        return StatusInvalidArgument;
    }
    *description = AdapterDescription{};
    // The renderer query answers without a context. A renderer that shares the machine's
    // memory (a software renderer, an integrated GPU) has no memory of its own.
    Display* x11 = X11DisplayOfWindows();
    const int screen = x11 != nullptr ? DefaultScreen(x11) : 0;
    if (x11 == nullptr || !epoxy_has_glx_extension(x11, screen, "GLX_MESA_query_renderer")) {
        return StatusOk;
    }
    if (const char* name =
            glXQueryRendererStringMESA(x11, screen, 0, GLX_RENDERER_DEVICE_ID_MESA)) {
        Utf8ToWide(name, description->name, 128);
    }
    unsigned int unified = 0;
    unsigned int megabytes = 0;
    if (glXQueryRendererIntegerMESA(x11, screen, 0, GLX_RENDERER_UNIFIED_MEMORY_ARCHITECTURE_MESA,
                                    &unified) &&
        unified == 0 &&
        glXQueryRendererIntegerMESA(x11, screen, 0, GLX_RENDERER_VIDEO_MEMORY_MESA, &megabytes)) {
        description->dedicatedVideoMemory = static_cast<uint64_t>(megabytes) << 20;
    }
    return StatusOk;
}

void ReleaseDisplayOutput(DisplayOutput*) {}
void ReleaseDisplayAdapter(DisplayAdapter*) {}
void ReleaseDisplayInterface(DisplayInterface*) {}

// Declared with the window service; kept here with the display facts it belongs to.
ScreenRect DesktopRect() {
    // Asked before any window exists (the settings), on the connection the window then uses:
    // an X server resets once its last client has left and refuses clients while it does, so
    // a connection closed after the question would leave the window none on a server that
    // serves no one else.
    if (!EnsureSdlVideo()) {
        return ScreenRect{};
    }
    SDL_DisplayMode mode;
    ScreenRect rect{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        rect.right = mode.w;
        rect.bottom = mode.h;
    }
    // Wayland gives the desktop in the output's logical units; a scaled output's device pixels
    // are its largest mode, which SDL lists first.
    SDL_DisplayMode native;
    if (SdlVideoIsWayland() && SDL_GetDisplayMode(0, 0, &native) == 0 && native.w > rect.right &&
        native.h > rect.bottom) {
        rect.right = native.w;
        rect.bottom = native.h;
    }
    return rect;
}
