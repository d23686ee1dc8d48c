// The first window takes the show command the process was started with, as the program
// shows its main window: a process started minimised (a shortcut set to run minimised,
// start /min) shows a minimised window, one started without a show command a visible one,
// and one started maximised (a shortcut set to run maximised) a visible one whose client
// area keeps its size. A window as large as the desktop keeps its client area whole too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <windows.h>

#include "platform/window.h"

namespace {
constexpr const char* ChildVariable = "VELMORA_SHOW_COMMAND_CHILD";
constexpr DWORD ChildMinimised = 1;
constexpr DWORD ChildShownNormally = 2;
constexpr DWORD ChildFailed = 3;
constexpr DWORD ChildResized = 4; // shown, but its client area is not the size it was made with
constexpr int ChildWidth = 320;
constexpr int ChildHeight = 240;

intptr_t Procedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

// Runs this test program again, with the given startup information, as the child below;
// its exit code, or ChildFailed when it cannot be run.
DWORD RunChild(STARTUPINFOW startup) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(path) +
                           L"\" --gtest_filter=ShowCommand.ChildShowsItsWindowAsTheProgramDoes";
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    SetEnvironmentVariableA(ChildVariable, "1");
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableA(ChildVariable, nullptr);
    if (started == 0) {
        return ChildFailed;
    }
    DWORD code = ChildFailed;
    if (WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(child.hProcess, &code);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return code;
}
} // namespace

TEST(ShowCommand, ChildShowsItsWindowAsTheProgramDoes) {
    if (std::getenv(ChildVariable) == nullptr) {
        GTEST_SKIP() << "run by the test below in a process of its own";
    }
    WindowClassDesc windowClass;
    windowClass.name = L"ShowCommandTest";
    windowClass.procedure = Procedure;
    WindowDesc desc;
    desc.className = L"ShowCommandTest";
    desc.title = L"Show command";
    desc.width = ChildWidth;
    desc.height = ChildHeight;
    if (!RegisterWindowClass(windowClass)) {
        std::exit(static_cast<int>(ChildFailed));
    }
    const WindowHandle window = CreatePlatformWindow(desc);
    if (window == nullptr) {
        std::exit(static_cast<int>(ChildFailed));
    }
    ShowPlatformWindow(window, ProcessShowCommand());
    const auto hwnd = reinterpret_cast<HWND>(window);
    if (IsIconic(hwnd) != 0) {
        std::exit(static_cast<int>(ChildMinimised));
    }
    if (IsWindowVisible(hwnd) == 0) {
        std::exit(static_cast<int>(ChildFailed));
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool keptSize = client.right == ChildWidth && client.bottom == ChildHeight;
    std::exit(
        static_cast<int>(keptSize && IsZoomed(hwnd) == 0 ? ChildShownNormally : ChildResized));
}

TEST(ShowCommand, TheFirstWindowTakesTheProcessesShowCommand) {
    const struct {
        const char* name;
        bool given;
        WORD showCommand;
        DWORD expected;
    } cases[] = {
        {"minimised", true, SW_SHOWMINNOACTIVE, ChildMinimised},
        {"no show command", false, 0, ChildShownNormally},
        {"maximised", true, SW_SHOWMAXIMIZED, ChildShownNormally},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        STARTUPINFOW startup{};
        startup.dwFlags = c.given ? STARTF_USESHOWWINDOW : 0;
        startup.wShowWindow = c.showCommand;
        EXPECT_EQ(RunChild(startup), c.expected);
    }
}

// The system limits a window to the desktop and its frame: a client area of the desktop's
// size, with the caption added, must still be made whole, captioned or not.
TEST(WindowSize, AClientAreaOfTheDesktopsSizeIsMadeWhole) {
    WindowClassDesc windowClass;
    windowClass.name = L"DesktopSizeTest";
    windowClass.procedure = Procedure;
    ASSERT_TRUE(RegisterWindowClass(windowClass));
    const ScreenRect desktop = DesktopRect();
    ASSERT_GT(desktop.right - desktop.left, 0);
    for (const WindowFrame frame : {WindowFrame::Captioned, WindowFrame::Popup}) {
        SCOPED_TRACE(frame == WindowFrame::Captioned ? "captioned" : "pop-up");
        WindowDesc desc;
        desc.className = L"DesktopSizeTest";
        desc.title = L"Desktop size";
        desc.frame = frame;
        desc.width = desktop.right - desktop.left;
        desc.height = desktop.bottom - desktop.top;
        const WindowHandle window = CreatePlatformWindow(desc);
        ASSERT_NE(window, nullptr);
        ShowPlatformWindow(window, ShowCommandNormal);
        RECT client{};
        ASSERT_NE(GetClientRect(reinterpret_cast<HWND>(window), &client), 0);
        EXPECT_EQ(client.right, desc.width);
        EXPECT_EQ(client.bottom, desc.height);
        DestroyPlatformWindow(window);
    }
}
