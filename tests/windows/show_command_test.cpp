// The first window takes the show command the process was started with, as the program
// shows its main window: a process started minimised (a shortcut set to run minimised,
// start /min) shows a minimised window, one started without a show command a visible one.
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
    desc.width = 320;
    desc.height = 240;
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
    std::exit(static_cast<int>(IsWindowVisible(hwnd) != 0 ? ChildShownNormally : ChildFailed));
}

TEST(ShowCommand, TheFirstWindowTakesTheProcessesShowCommand) {
    STARTUPINFOW minimised{};
    minimised.dwFlags = STARTF_USESHOWWINDOW;
    minimised.wShowWindow = SW_SHOWMINNOACTIVE;
    EXPECT_EQ(RunChild(minimised), ChildMinimised);
    EXPECT_EQ(RunChild(STARTUPINFOW{}), ChildShownNormally);
}
