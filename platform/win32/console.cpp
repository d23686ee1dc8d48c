// The debug console: a console of the process's own (AllocConsole), written with
// WriteConsoleW. A process whose standard output was sent to a file or a pipe when it was
// started keeps writing there instead, as UTF-8, so that the log reaches whoever redirected it;
// a pipe is written by a thread of its own, so that one nobody reads never holds the loop.
#include "platform/console.h"

#include <cstdio>
#include <windows.h>

#include "platform/win32/pipe_writer.h"
#include "platform/win32/utf8_output.h"

namespace {
struct ConsoleRecord {
    HANDLE output = nullptr;
    bool isConsole = false; // false: a file or pipe, written as UTF-8
    bool piped = false;     // through the pipe writer
};
ConsoleRecord Console;

bool IsRedirected(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN && GetConsoleMode(handle, &mode) == 0;
}

} // namespace

bool OpenConsole() {
    const HANDLE inherited = GetStdHandle(STD_OUTPUT_HANDLE);
    if (IsRedirected(inherited)) {
        Console.output = inherited;
        Console.isConsole = false;
        Console.piped = GetFileType(inherited) == FILE_TYPE_PIPE && StartPipeWriter(inherited);
        return true;
    }
    // Failures are left to show as an unusable handle below.
    AllocConsole();
    FILE* ignored = nullptr;
    freopen_s(&ignored, "CONOUT$", "w", stdout);
    freopen_s(&ignored, "CONOUT$", "w", stderr);
    freopen_s(&ignored, "CONIN$", "r", stdin);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    Console.output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    Console.isConsole = GetConsoleMode(Console.output, &mode) != 0;
    return Console.output != nullptr && Console.output != INVALID_HANDLE_VALUE;
}

Status WriteConsoleText(const wchar_t* text) {
    if (Console.output == nullptr) {
        return StatusFromError(ERROR_INVALID_HANDLE);
    }
    if (Console.piped) {
        return QueuePipeText(text);
    }
    if (!Console.isConsole) {
        return WriteUtf8(Console.output, text);
    }
    const DWORD length = static_cast<DWORD>(wcslen(text));
    DWORD written = 0;
    if (WriteConsoleW(Console.output, text, length, &written, nullptr) == 0) {
        return StatusFromError(static_cast<int32_t>(GetLastError()));
    }
    return StatusOk;
}

void PlaceConsoleWindow(int32_t x, int32_t y) {
    if (const HWND window = GetConsoleWindow(); window != nullptr) {
        SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}
