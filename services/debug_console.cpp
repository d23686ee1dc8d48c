#include "services/debug_console.h"

#include <cwchar>

#include "platform/console.h"
#include "services/frame_clock.h"
#include "services/mouse_motion.h"
#include "services/settings.h"

DebugConsoleRecord DebugConsole;

void OpenDebugConsole() {
    // A console that cannot be opened (standard output closed) is no console: nothing is
    // written, rather than written to whatever takes its place.
    DebugConsole.open = OpenConsole();
    PlaceConsoleWindow(1950, 500);
}

Status LogWrite(const wchar_t* text) {
    if (!Settings.Debug || !DebugConsole.open) {
        return StatusOk;
    }
    return WriteConsoleText(text);
}

void LogError(Status status) {
    wchar_t number[16];
    std::swprintf(number, 16, L"%d", static_cast<int>(status));
    LogWrite(L"ERROR: ");
    LogWrite(number);
    LogWrite(L"\n");
}

void WriteStatusLine() {
    DebugConsole.statusAccumulator = static_cast<float>(
        static_cast<double>(DebugConsole.statusAccumulator) + FrameClock.FrameDelta);
    if (static_cast<double>(DebugConsole.statusAccumulator) < 0.05) {
        return;
    }
    // Back to the line's start, blank sixty columns, back again.
    LogWrite(L"\r                                                            \r");
    // "%f" of the largest float has 46 characters.
    wchar_t number[64];
    std::swprintf(number, 64, L"%f", static_cast<double>(MouseMotion.X.Total));
    LogWrite(number);
    LogWrite(L" (X) ");
    std::swprintf(number, 64, L"%f", static_cast<double>(MouseMotion.Y.Total));
    LogWrite(number);
    LogWrite(L" (Y)");
    DebugConsole.statusAccumulator = 0.0f;
}
