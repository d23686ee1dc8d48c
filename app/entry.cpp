#include "app/entry.h"

#include "app/app_state.h"
#include "app/debug_console.h"
#include "app/failure_report.h"
#include "app/frame_clock.h"
#include "app/main_window.h"
#include "app/mouse_motion.h"
#include "app/settings.h"
#include "graphics/fonts.h"
#include "graphics/shader_programs.h"

namespace {
// Drains the message queue without waiting; false once the quit message has been taken.
bool DrainMessages(WindowMessage& message) {
    bool running = true;
    while (PeekWindowMessage(&message)) {
        if (message.message == WindowMessageQuit) {
            running = false;
        } else {
            TranslateWindowMessage(message);
            DispatchWindowMessage(message);
        }
    }
    return running;
}
} // namespace

int WinMain(InstanceHandle instance, InstanceHandle, const char*, int showCommand) {
    GameState = GameStarting;
    LoadSettings();
    if (Settings.Debug) {
        OpenDebugConsole();
        LogWrite(L"---> START OF DEBUG CONSOLE <---\n");
    }
    CreateMainWindow(instance);
    ShowPlatformWindow(MainWindow, showCommand);
    if (!ReportFailure(LastStatus, FailureShaderStage, LoadShaders())) {
        return 0;
    }
    if (!ReportFailure(LastStatus, FailureFontStage, LoadFonts())) {
        return 0;
    }

    ShowPlatformCursor(false);
    ClipPlatformCursor(&Settings.ClipRect);
    LogWrite(L"Entering main loop...\n");
    GameState = Running;

    // The last message taken; the quit message's value becomes the exit code.
    WindowMessage message;
    bool running = true;
    while (running) {
        running = DrainMessages(message);
        TickFrameClock();
        if (Settings.Debug) {
            WriteStatusLine();
        }
        RollOverMouseMotion();
    }

    LogWrite(L"Main loop terminated!\n");
    return static_cast<int>(message.wParam);
}
