// Debug=1 without redirected output: velmora.exe started as a shell starts a windowed program
// (no standard handles) opens a console of its own and writes its start-up log there. The
// test attaches to that console and reads its screen buffer, as a user reads the window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

namespace {
constexpr auto StartTimeout = std::chrono::seconds(90);

std::wstring Widen(const std::string& text) {
    return std::filesystem::path(text).wstring();
}

// The rows of the console's screen buffer, trailing blanks removed, up to the last written one.
std::vector<std::wstring> ReadScreen() {
    std::vector<std::wstring> rows;
    const HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        return rows;
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output, &info) != 0) {
        std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            DWORD read = 0;
            ReadConsoleOutputCharacterW(output, row.data(), static_cast<DWORD>(row.size()),
                                        COORD{0, y}, &read);
            std::wstring text = row.substr(0, read);
            text.erase(text.find_last_not_of(L' ') + 1);
            rows.push_back(text);
        }
    }
    CloseHandle(output);
    return rows;
}

// The screen of the process's console once it shows a row holding text; empty when the
// process shows none within the time.
std::vector<std::wstring> WaitForConsoleRow(DWORD processId, const std::wstring& text) {
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (AttachConsole(processId) != 0) {
            const std::vector<std::wstring> rows = ReadScreen();
            FreeConsole();
            for (const std::wstring& row : rows) {
                if (row.find(text) != std::wstring::npos) {
                    return rows;
                }
            }
        }
        Sleep(50);
    }
    return {};
}

struct FoundWindow {
    DWORD processId;
    HWND window;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM found) {
    auto* wanted = reinterpret_cast<FoundWindow*>(found);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    if (owner == wanted->processId && std::wstring(title) == L"Velmora") {
        wanted->window = window;
        return FALSE;
    }
    return TRUE;
}

TEST(DebugConsole, WithoutStandardOutputTheStartUpLogGoesToAConsoleOfItsOwn) {
    const char* binary = std::getenv("VELMORA_BINARY");
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    ASSERT_NE(binary, nullptr);
    ASSERT_NE(source, nullptr);
    // The test's own console, if Wine gave it one, is left so that it can attach to another.
    FreeConsole();

    wchar_t tempPath[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tempPath);
    const std::filesystem::path folder =
        std::filesystem::path(tempPath) /
        ("velmora-console-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy(std::filesystem::path(source) / "Shaders", folder / "Shaders",
                          std::filesystem::copy_options::recursive);
    std::ofstream(folder / "config.ini") << "[game]\nDebug=1\n";

    // No standard handles at all, as a program started from the desktop has.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    const std::wstring program = Widen(binary);
    std::wstring commandLine = L"\"" + program + L"\"";
    ASSERT_NE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, folder.wstring().c_str(), &startup, &process),
              0)
        << GetLastError();
    CloseHandle(process.hThread);

    const std::vector<std::wstring> rows =
        WaitForConsoleRow(process.dwProcessId, L"Entering main loop...");
    EXPECT_FALSE(rows.empty()) << "no console of the program showed its start-up log";
    std::wstring screen;
    for (const std::wstring& row : rows) {
        screen += row + L"\n";
    }
    EXPECT_NE(screen.find(L"Initializing D3D11... done\nInitializing RID objects... done\n"),
              std::wstring::npos)
        << std::filesystem::path(screen).string();
    EXPECT_NE(screen.find(L"Loading shaders... done\nLoading fonts... done\n"
                          L"Loading starting graphics... done\nLoading physics... done\n"
                          L"Entering main loop...\n"),
              std::wstring::npos)
        << std::filesystem::path(screen).string();

    // The program still closes cleanly when its window is closed.
    FoundWindow found{process.dwProcessId, nullptr};
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&found));
    ASSERT_NE(found.window, nullptr) << "no Velmora window";
    PostMessageW(found.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    if (exitCode == STILL_ACTIVE) {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
} // namespace
