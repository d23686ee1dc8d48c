// The window service on Win32: window classes and windows (RegisterClassExW, CreateWindowExW),
// the thread's message queue (PeekMessageW, TranslateMessage, DispatchMessageW) and the
// cursor (ShowCursor, ClipCursor). A window handle is the HWND itself.
#include "platform/win32/win32_handles.h"

#include <cwchar>

namespace {
constexpr int MaxClasses = 4;
// The largest width or height of a window: window coordinates are 16-bit in the system.
constexpr LONG MaxWindowExtent = 32767;

// The system calls one procedure of ours for every window of a registered class; it finds
// the class's own procedure by the class atom.
struct WindowClassEntry {
    ATOM atom = 0;
    WindowProcedure procedure = nullptr;
};

struct WindowSystem {
    WindowClassEntry classes[MaxClasses];
    int classCount = 0;
    // Run by a timer while a modal loop of the system's holds the thread; the loops nest (a
    // menu opened from inside a move), the timer runs while any of them does.
    void (*modalFrame)() = nullptr;
    int modalDepth = 0;
};
WindowSystem Windows;

HINSTANCE InstanceOf(InstanceHandle instance) {
    return instance != nullptr ? static_cast<HINSTANCE>(instance) : GetModuleHandleW(nullptr);
}

// The timer's id on the window; the timer fires every USER_TIMER_MINIMUM (10 ms) at most,
// so a frame follows within a frame's time of the last.
constexpr UINT_PTR ModalTimerId = 0x564D;

void CALLBACK ModalTimerProcedure(HWND, UINT, UINT_PTR, DWORD) {
    if (Windows.modalFrame != nullptr && Windows.modalDepth > 0) {
        Windows.modalFrame();
    }
}

// Moving or sizing the window with the mouse and an open menu run a message loop of the
// system's until they end: the frames go on from a timer that loop dispatches.
void TrackModalLoop(HWND window, UINT message) {
    if (message == WM_ENTERSIZEMOVE || message == WM_ENTERMENULOOP) {
        if (Windows.modalDepth++ == 0 && Windows.modalFrame != nullptr) {
            SetTimer(window, ModalTimerId, USER_TIMER_MINIMUM, ModalTimerProcedure);
        }
    } else if ((message == WM_EXITSIZEMOVE || message == WM_EXITMENULOOP) &&
               Windows.modalDepth > 0) {
        if (--Windows.modalDepth == 0) {
            KillTimer(window, ModalTimerId);
        }
    }
}

LRESULT CALLBACK ClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TrackModalLoop(window, message);
    const auto atom = static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM));
    LRESULT result = 0;
    bool handled = false;
    for (int i = 0; i < Windows.classCount && !handled; ++i) {
        if (Windows.classes[i].atom == atom) {
            result = Windows.classes[i].procedure(WindowOf(window), message, wParam, lParam);
            handled = true;
        }
    }
    if (!handled) {
        result = DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_GETMINMAXINFO) {
        // The system limits a window to the desktop plus its frame, which cuts rows off a
        // client area of the desktop's size once the caption is added: the window is as
        // large as its client area asks, up to the largest size a window can have.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMaxTrackSize = POINT{MaxWindowExtent, MaxWindowExtent};
        result = 0;
    }
    return result;
}

MSG SystemMessage(const WindowMessage& message) {
    MSG system{};
    system.hwnd = HwndOf(message.window);
    system.message = message.message;
    system.wParam = message.wParam;
    system.lParam = message.lParam;
    return system;
}
} // namespace

bool RegisterWindowClass(const WindowClassDesc& desc) {
    if (desc.name == nullptr || desc.procedure == nullptr || Windows.classCount == MaxClasses) {
        return false;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ClassProcedure;
    windowClass.hInstance = InstanceOf(desc.instance);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(desc.backgroundColor);
    windowClass.lpszClassName = desc.name;
    const ATOM atom = RegisterClassExW(&windowClass);
    if (atom == 0) {
        return false;
    }
    Windows.classes[Windows.classCount++] = WindowClassEntry{atom, desc.procedure};
    return true;
}

WindowHandle CreatePlatformWindow(const WindowDesc& desc) {
    // An overlapped window always has a caption; the size given is that of the client area,
    // so the frame is added around it and the window's outer corner stays at (x, y).
    DWORD style = WS_VISIBLE | WS_SYSMENU;
    style |= desc.frame == WindowFrame::Popup ? WS_POPUP : WS_CAPTION;
    RECT outer{0, 0, desc.width, desc.height};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    const HWND window =
        CreateWindowExW(0, desc.className, desc.title != nullptr ? desc.title : L"", style, desc.x,
                        desc.y, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                        nullptr, InstanceOf(desc.instance), nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    // The frame the system actually gave (its metrics can depend on the monitor's scale):
    // grow or shrink the window until the client area is the size asked for.
    RECT client{};
    RECT placed{};
    if (GetClientRect(window, &client) != 0 && GetWindowRect(window, &placed) != 0 &&
        (client.right != desc.width || client.bottom != desc.height)) {
        SetWindowPos(window, nullptr, 0, 0, placed.right - placed.left + desc.width - client.right,
                     placed.bottom - placed.top + desc.height - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return WindowOf(window);
}

int ProcessShowCommand() {
    // What the starter of the process asked for (a shortcut's "Run: Minimized", start /min);
    // otherwise the default, which the system resolves the same way.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) != 0) {
        return startup.wShowWindow;
    }
    return SW_SHOWDEFAULT;
}

void ShowPlatformWindow(WindowHandle window, int showCommand) {
    // The client area is the size it was made with: a maximised start (a shortcut's "Run:
    // Maximized") shows the window at that size, as the window has no maximise box.
    if (showCommand == SW_SHOWMAXIMIZED) {
        showCommand = SW_SHOWNORMAL;
    }
    ShowWindow(HwndOf(window), showCommand);
}

void DestroyPlatformWindow(WindowHandle window) {
    DestroyWindow(HwndOf(window));
}

void SetPlatformWindowFullscreen(WindowHandle window, bool fullscreen) {
    const HWND hwnd = HwndOf(window);
    if (hwnd == nullptr) {
        return;
    }
    const ScreenRect desktop = DesktopRect();
    auto style = static_cast<LONG_PTR>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    style = fullscreen ? (style | WS_POPUP) & ~static_cast<LONG_PTR>(WS_CAPTION)
                       : style & ~static_cast<LONG_PTR>(WS_POPUP);
    SetWindowLongPtrW(hwnd, GWL_STYLE, style);
    if (fullscreen) {
        SetWindowPos(hwnd, HWND_TOP, desktop.left, desktop.top, desktop.right - desktop.left,
                     desktop.bottom - desktop.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    } else {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
}

bool PeekWindowMessage(WindowMessage* message) {
    MSG system{};
    if (PeekMessageW(&system, nullptr, 0, 0, PM_REMOVE) == 0) {
        return false;
    }
    *message = WindowMessage{WindowOf(system.hwnd), system.message, system.wParam, system.lParam};
    return true;
}

bool PlatformCloseRequested() {
    // The close box sends WM_CLOSE from the default procedure of the messages the drain
    // dispatches: there is no request to find before the loop's first drain.
    return false;
}

void TranslateWindowMessage(const WindowMessage& message) {
    const MSG system = SystemMessage(message);
    TranslateMessage(&system);
}

intptr_t DispatchWindowMessage(const WindowMessage& message) {
    const MSG system = SystemMessage(message);
    return DispatchMessageW(&system);
}

intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam) {
    // Alt, F10 and Alt with a key open the window menu in a modal loop of the system's, which
    // would hold the frame loop until another key ends it. The keys still reach the default
    // procedure, so Alt+F4 closes the window (SC_CLOSE).
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) {
        return 0;
    }
    return DefWindowProcW(HwndOf(window), message, wParam, lParam);
}

void SetModalLoopFrame(void (*frame)()) {
    Windows.modalFrame = frame;
}

void PostQuit(int exitCode) {
    PostQuitMessage(exitCode);
}

void ShowPlatformCursor(bool show) {
    ShowCursor(show ? TRUE : FALSE);
}

void ClipPlatformCursor(const ScreenRect* rect) {
    if (rect == nullptr) {
        ClipCursor(nullptr);
        return;
    }
    const RECT clip{rect->left, rect->top, rect->right, rect->bottom};
    const int middleX = (clip.left + clip.right) / 2;
    const int middleY = (clip.top + clip.bottom) / 2;
    // The hidden cursor starts in the middle of its rectangle, and is put there before the
    // clip: a pointer outside the rectangle would otherwise be pulled to its edge by the clip
    // (under Wine, X moves the pointer into the grab's window), and that move reaches raw input
    // as motion of the mouse. The system skips a move to where it believes the cursor is, which
    // may not be where the pointer is (under Wine, after the X pointer moved outside the
    // program's windows): a move one pixel aside first makes the move to the middle happen.
    SetCursorPos(middleX + 1, middleY);
    SetCursorPos(middleX, middleY);
    ClipCursor(&clip);
    // Under Wine this also sets the system's cursor position to where the X pointer is;
    // otherwise the first absolute pointer event from X reaches raw input as a movement by
    // their difference.
    SetCursorPos(middleX, middleY);
}

ScreenRect DesktopRect() {
    RECT desktop{};
    if (GetWindowRect(GetDesktopWindow(), &desktop) == 0) {
        return ScreenRect{};
    }
    return ScreenRect{desktop.left, desktop.top, desktop.right, desktop.bottom};
}
