#pragma once
// The application window, its message queue and the cursor.
//
// Messages carry the values of Windows (WM_DESTROY, WM_QUIT, ...).
// Closing a window the way a user does delivers WindowMessageClose to it; the default
// procedure destroys the window, which sends WindowMessageDestroy to its procedure.
#include <cstdint>

struct PlatformWindow;
using WindowHandle = PlatformWindow*;
using InstanceHandle = void*;

inline constexpr uint32_t WindowMessageDestroy = 0x0002;
inline constexpr uint32_t WindowMessageSetFocus = 0x0007;  // the window took the keyboard focus
inline constexpr uint32_t WindowMessageKillFocus = 0x0008; // the window lost the keyboard focus
inline constexpr uint32_t WindowMessageClose = 0x0010;
inline constexpr uint32_t WindowMessageQuit = 0x0012;
inline constexpr uint32_t WindowMessageInput = 0x00FF;

// Show commands for ShowPlatformWindow.
inline constexpr int ShowCommandHide = 0;
inline constexpr int ShowCommandNormal = 1;

struct WindowMessage {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

using WindowProcedure = intptr_t (*)(WindowHandle, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

struct WindowClassDesc {
    const wchar_t* name = nullptr;
    WindowProcedure procedure = nullptr;
    InstanceHandle instance = nullptr;
    uint32_t backgroundColor = 0; // 0x00BBGGRR
};

enum class WindowFrame : uint8_t {
    Captioned, // caption and close box, no sizing frame, no minimise or maximise box
    Popup,     // no caption and no border
};

struct WindowDesc {
    const wchar_t* className = nullptr;
    const wchar_t* title = nullptr;
    WindowFrame frame = WindowFrame::Captioned;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    InstanceHandle instance = nullptr;
};

struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Registers a window class; false when the name is taken or the table is full.
bool RegisterWindowClass(const WindowClassDesc& desc);
// Creates a visible window of a registered class, its outer corner at (x, y) and its client
// area (the picture) width x height; null when no window can be made.
WindowHandle CreatePlatformWindow(const WindowDesc& desc);
void ShowPlatformWindow(WindowHandle window, int showCommand);
// The show command the process was started with, for its first window.
int ProcessShowCommand();
// Sends WindowMessageDestroy to the window's procedure and takes the window off the screen.
void DestroyPlatformWindow(WindowHandle window);
// Switches a window to or from full-screen mode at the desktop's size.
void SetPlatformWindowFullscreen(WindowHandle window, bool fullscreen);

// Takes the next message off the queue without waiting; false when the queue is empty.
bool PeekWindowMessage(WindowMessage* message);
// True when a window has been asked to close (its close box, or on Linux SIGINT, SIGTERM or
// SIGHUP) and the request waits for the next drain, which hands it over as WindowMessageClose.
// Takes nothing off the queue. Start-up asks between its stages and while it waits, so that a
// request ends it at once rather than once the loop runs.
bool PlatformCloseRequested();
void TranslateWindowMessage(const WindowMessage& message);
intptr_t DispatchWindowMessage(const WindowMessage& message);
intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);
// While a modal loop of the system's holds the thread (the window moved or sized with the
// mouse, its menu open), calls frame from that loop every 10 ms or so, so that frames go on;
// input reports that loop dispatches reach the window procedure. Null stops it. The SDL
// backend has no such loops and never calls it.
void SetModalLoopFrame(void (*frame)());
// Puts WindowMessageQuit with the exit code on the queue; it is taken after every other message.
void PostQuit(int exitCode);

// Hides or shows the cursor over the application's windows.
void ShowPlatformCursor(bool show);
// Confines the cursor to a screen rectangle (null releases it); while confined, mouse
// motion is reported as raw relative movement.
void ClipPlatformCursor(const ScreenRect* rect);

// The desktop's rectangle in screen pixels; all zero when there is no display.
ScreenRect DesktopRect();
