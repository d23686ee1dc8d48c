#include "platform/sdl_gl/pointer_motion.h"
#include "platform/sdl_gl/sdl_video.h"
#include "platform/sdl_gl/wide_text.h"
#include "platform/sdl_gl/x11_backlog.h"
#include "platform/sdl_gl/x11_errors.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <initializer_list>

struct PlatformWindow {
    SDL_Window* sdl = nullptr;
    WindowProcedure procedure = nullptr;
    bool destroyed = false;
    bool glRefused = false; // making its OpenGL met an X error
};

namespace {
constexpr int MaxClasses = 4;
constexpr int MaxWindows = 4;

struct WindowClassEntry {
    wchar_t name[64] = {};
    WindowProcedure procedure = nullptr;
};

struct WindowSystem {
    WindowClassEntry classes[MaxClasses];
    int classCount = 0;
    PlatformWindow windows[MaxWindows];
    int windowCount = 0;
    bool quitPosted = false;
    int quitCode = 0;
    bool videoReady = false;
    bool pumped = false; // the events have been pumped for the drain under way
    bool signalsInstalled = false;
};

WindowSystem Windows;

// Set by SIGINT, SIGTERM or SIGHUP: the next drain asks the window to close, as its close box
// does, so the program ends with its usual shutdown and exit code.
volatile sig_atomic_t CloseSignalled = 0;

void RequestCloseFromSignal(int) {
    CloseSignalled = 1;
}

// Set when SDL queues a window's close request, cleared when the drain takes one: start-up
// looks for a request without taking the events before it off the queue.
std::atomic<bool> CloseQueued{false};

int NoteCloseRequests(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_CLOSE) {
        CloseQueued = true;
    }
    return 0;
}

// Once the first window exists: a signal during the rest of start-up closes the window at the
// first drain. Each handler lasts for one signal: a second one (a shutdown that does not come)
// ends the process at once, as it would without the handler. Calls the signal interrupts go
// on, in whichever thread it lands: the libraries' code need not expect EINTR.
void InstallCloseSignals() {
    struct sigaction action {};
    action.sa_handler = RequestCloseFromSignal;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

const WindowClassEntry* FindClass(const wchar_t* name) {
    for (int i = 0; i < Windows.classCount; ++i) {
        if (std::wcscmp(Windows.classes[i].name, name) == 0) {
            return &Windows.classes[i];
        }
    }
    return nullptr;
}

WindowHandle WindowFromId(uint32_t id) {
    for (int i = 0; i < Windows.windowCount; ++i) {
        PlatformWindow& window = Windows.windows[i];
        if (!window.destroyed && SDL_GetWindowID(window.sdl) == id) {
            return &window;
        }
    }
    return nullptr;
}

// Turns one SDL event into a window message; false for events that carry none.
bool TranslateSdlEvent(const SDL_Event& event, WindowMessage* message) {
    if (event.type == SDL_WINDOWEVENT) {
        uint32_t kind = 0;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            kind = WindowMessageClose;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            kind = WindowMessageSetFocus;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            kind = WindowMessageKillFocus;
            break;
        default:
            return false;
        }
        WindowHandle window = WindowFromId(event.window.windowID);
        if (window == nullptr) {
            return false;
        }
        *message = WindowMessage{window, kind, 0, 0};
        return true;
    }
    // SDL_QUIT only echoes the close request of the last window, handled above.
    if (event.type == SDL_QUIT) {
        return false;
    }
    return TranslateSdlInputEvent(event, message);
}
// The framebuffer of a GL window is chosen when the window is made. The graphics device draws
// straight into it: 8-bit colour, double buffered, and a 24-bit depth buffer (as fine as a
// 32-bit float depth in the range 0.5 to 1, where nearly all depths of a perspective
// projection lie), no stencil. On X11 it keeps alpha as drawn (read-backs see it) while the
// window's visual, depth 24, shows it opaque. On Wayland a framebuffer with alpha would reach
// the compositor as a buffer with alpha, which it blends by: there it has none, so the window
// is opaque without a pass; nothing the picture draws reads the stored alpha.
void ApplyGlFramebufferAttributes() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, SdlVideoIsWayland() ? 0 : 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}
} // namespace

void ApplySdlHints() {
    // SDL installs no signal handlers: the window service has its own, which close the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // On a Wayland desktop the window is a Wayland client of its own (SDL 2.26 would take
    // XWayland when both are there): opaque, of its size and with a locked relative pointer
    // through the compositor's protocols. X11 remains the fallback; SDL_VIDEODRIVER set by the
    // user still decides.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && wayland[0] != '\0' && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
    }
    // Without a session bus, the desktop-bus library SDL loads would search PATH for
    // dbus-launch and start it (a file of that name in the working folder, through an empty
    // PATH entry); the program needs no bus, so autolaunching is switched off for it.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || bus[0] == '\0') {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
}

bool SdlDriverDrawsOnADisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
           std::strcmp(driver, "dummy") != 0;
}

namespace {
// How long (about two seconds) a display named by the environment is asked for: an X server
// refuses clients for a moment while it resets, which it does once its last client has left
// (another program that just ended), and while all its client slots are taken.
constexpr int DisplayAttempts = 40;
constexpr int DisplayAttemptPauseMs = 50;

bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    return false;
}

bool StartSdlVideo() {
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return false;
        }
        if (SdlDriverDrawsOnADisplay() || attempt == DisplayAttempts || !DisplayNamed()) {
            return true;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Delay(DisplayAttemptPauseMs);
    }
}
} // namespace

bool EnsureSdlVideo() {
    if (!Windows.videoReady) {
        ApplySdlHints();
        Windows.videoReady = StartSdlVideo();
        if (Windows.videoReady) {
            SDL_AddEventWatch(NoteCloseRequests, nullptr);
        }
    }
    return Windows.videoReady;
}

SDL_Window* SdlWindowOf(WindowHandle window) {
    return window != nullptr ? window->sdl : nullptr;
}

bool SdlWindowGlRefused(WindowHandle window) {
    return window != nullptr && window->glRefused;
}

WindowHandle LatestPlatformWindow() {
    return Windows.windowCount > 0 ? &Windows.windows[Windows.windowCount - 1] : nullptr;
}

bool RegisterWindowClass(const WindowClassDesc& desc) {
    if (desc.name == nullptr || desc.procedure == nullptr || Windows.classCount == MaxClasses ||
        std::wcslen(desc.name) >= 64 || FindClass(desc.name) != nullptr) {
        return false;
    }
    WindowClassEntry& entry = Windows.classes[Windows.classCount++];
    std::wcscpy(entry.name, desc.name);
    entry.procedure = desc.procedure;
    // The X11 window class of the windows made from now on.
    char className[256];
    WideToUtf8(desc.name, className, sizeof className);
    setenv("SDL_VIDEO_X11_WMCLASS", className, 1);
    return true;
}

WindowHandle CreatePlatformWindow(const WindowDesc& desc) {
    const WindowClassEntry* windowClass = desc.className ? FindClass(desc.className) : nullptr;
    if (windowClass == nullptr || Windows.windowCount == MaxWindows || !EnsureSdlVideo()) {
        return nullptr;
    }
    char title[512];
    WideToUtf8(desc.title != nullptr ? desc.title : L"", title, sizeof title);
    ApplyGlFramebufferAttributes();
    // Made hidden so that the frame hints are in place before a window manager first sees it.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (desc.frame == WindowFrame::Popup) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    // The size is in device pixels: on a scaled Wayland output the window is drawn at the
    // output's scale, one pixel of the picture to one of the output.
    if (SdlVideoIsWayland()) {
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    }
    // An OpenGL window loads the driver and makes a context to learn its extensions, which
    // the driver may refuse with an X error: the device stage then fails on the window.
    BeginNotingXErrors();
    SDL_Window* sdl = SDL_CreateWindow(title, desc.x, desc.y, desc.width, desc.height, flags);
    const bool glRefused = EndNotingXErrors(sdl);
    if (sdl == nullptr) {
        return nullptr;
    }
    ApplyFrameHints(sdl, desc.frame, desc.width, desc.height);
    SizeWindowInDevicePixels(sdl, desc.width, desc.height);
    SDL_ShowWindow(sdl);
    KeepWindowSize(sdl);
    // The first window is the one that takes the pointer's motion.
    if (Windows.windowCount == 0) {
        StartPointerMotion(sdl);
    }
    PlatformWindow& window = Windows.windows[Windows.windowCount++];
    window = PlatformWindow{sdl, windowClass->procedure, false, glRefused};
    if (!Windows.signalsInstalled) {
        InstallCloseSignals();
        Windows.signalsInstalled = true;
    }
    return &window;
}

void LeaveCloseSignalsToTheSystem() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal, SIG_DFL);
    }
}

void ShowPlatformWindow(WindowHandle window, int showCommand) {
    if (window == nullptr || window->destroyed) {
        return;
    }
    if (showCommand == ShowCommandHide) {
        SDL_HideWindow(window->sdl);
    } else {
        SDL_ShowWindow(window->sdl);
        SDL_RaiseWindow(window->sdl);
    }
}

// A Linux program has no show command from its starter.
int ProcessShowCommand() {
    return ShowCommandNormal;
}

void DestroyPlatformWindow(WindowHandle window) {
    if (window == nullptr || window->destroyed) {
        return;
    }
    window->destroyed = true;
    window->procedure(window, WindowMessageDestroy, 0, 0);
    if (window == &Windows.windows[0]) {
        StopPointerMotion();
    }
    // The SDL window itself stays until the process ends, hidden: a graphics context made
    // on it may still be current while the last frame finishes.
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_SetWindowGrab(window->sdl, SDL_FALSE);
    SDL_HideWindow(window->sdl);
}

void SetPlatformWindowFullscreen(WindowHandle window, bool fullscreen) {
    if (window != nullptr && !window->destroyed) {
        SDL_SetWindowFullscreen(window->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

bool PeekWindowMessage(WindowMessage* message) {
    if (CloseSignalled != 0) {
        CloseSignalled = 0;
        WindowHandle latest = LatestPlatformWindow();
        if (latest != nullptr && !latest->destroyed) {
            *message = WindowMessage{latest, WindowMessageClose, 0, 0};
            return true;
        }
    }
    if (TakePendingSdlInputMessage(message)) {
        return true;
    }
    if (Windows.videoReady) {
        // One pump per drain: input that arrives while the drain runs waits for the next
        // frame, so a flood of it cannot keep the loop from its frames.
        if (!Windows.pumped) {
            WindowHandle latest = LatestPlatformWindow();
            PumpSdlEventsBounded(latest != nullptr ? latest->sdl : nullptr);
            Windows.pumped = true;
            if (TakePointerMotionMessage(message)) {
                return true;
            }
        }
        // An event that carries no message leaves the caller's last message as it was.
        SDL_Event event;
        WindowMessage translated;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            if (TranslateSdlEvent(event, &translated)) {
                if (translated.message == WindowMessageClose) {
                    CloseQueued = false;
                }
                *message = translated;
                return true;
            }
        }
    }
    Windows.pumped = false;
    if (Windows.quitPosted) {
        Windows.quitPosted = false;
        *message =
            WindowMessage{nullptr, WindowMessageQuit, static_cast<uintptr_t>(Windows.quitCode), 0};
        return true;
    }
    return false;
}

bool PlatformCloseRequested() {
    if (CloseSignalled != 0) {
        return true;
    }
    if (!Windows.videoReady) {
        return false;
    }
    // The X events that arrived so far join SDL's queue, where the watch sees them.
    WindowHandle latest = LatestPlatformWindow();
    PumpSdlEventsBounded(latest != nullptr ? latest->sdl : nullptr);
    return CloseQueued;
}

void TranslateWindowMessage(const WindowMessage&) {
    // Text input is not used: key reports arrive as input messages instead.
}

intptr_t DispatchWindowMessage(const WindowMessage& message) {
    WindowHandle window = message.window;
    if (window == nullptr || window->destroyed) {
        return 0;
    }
    return window->procedure(window, message.message, message.wParam, message.lParam);
}

intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
    if (message == WindowMessageClose) {
        DestroyPlatformWindow(window);
    }
    return 0;
}

// SDL's event queue never holds the thread in a loop of its own.
void SetModalLoopFrame(void (*)()) {}

void PostQuit(int exitCode) {
    Windows.quitPosted = true;
    Windows.quitCode = exitCode;
}

void ShowPlatformCursor(bool show) {
    if (EnsureSdlVideo()) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

void ClipPlatformCursor(const ScreenRect* rect) {
    WindowHandle window = LatestPlatformWindow();
    if (window == nullptr || window->destroyed) {
        return;
    }
    // Grabbing keeps the cursor inside the window, whose outer rectangle is the one given;
    // relative mode delivers raw motion while the cursor stays put.
    const SDL_bool confine = rect != nullptr ? SDL_TRUE : SDL_FALSE;
    SDL_SetWindowGrab(window->sdl, confine);
    SDL_SetRelativeMouseMode(confine);
}
