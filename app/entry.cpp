#include "app/entry.h"

#include "app/frame_dump.h"
#include "app/frame_loop.h"
#include "app/main_window.h"
#include "graphics/device.h"
#include "graphics/draw_buffers.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/hardware_enumeration.h"
#include "graphics/shader_programs.h"
#include "input/input_stage.h"
#include "input/raw_input_handler.h"
#include "platform/startup_memory.h"
#include "services/app_state.h"
#include "services/debug_console.h"
#include "services/failure_report.h"
#include "services/journal.h"
#include "services/settings.h"
#include "simulation/camera.h"
#include "simulation/physics_world.h"
#include "simulation/player_movement.h"

namespace {
// Drains the message queue without waiting; false once the quit message has been taken, whose
// value is then the exit code (messages taken after it in the same drain do not change it).
bool DrainMessages(WindowMessage& message, int& exitCode) {
    bool running = true;
    while (JournalPeekMessage(&message)) {
        if (message.message == WindowMessageQuit) {
            if (running) {
                exitCode = static_cast<int>(message.wParam);
            }
            running = false;
        } else if (message.message == WindowMessageInput) {
            HandleRawInput(message);
        } else {
            TranslateWindowMessage(message);
            DispatchWindowMessage(message);
        }
    }
    return running;
}
} // namespace

int WinMain(InstanceHandle instance, InstanceHandle, const char*, int showCommand) {
    // A journal that cannot be replayed ends the run before anything else happens, while no
    // other thread runs (the error box may fork the process).
    if (const int code = OpenJournal(); code != 0) {
        return code;
    }
    // Nothing observable: the shader stage later takes these results in its own order.
    PrecompileShaders();
    GameState = GameStarting;
    LoadSettings();
    JournalSettingsLoaded(Settings.WindowWidth, Settings.WindowHeight);
    if (Settings.Debug) {
        OpenDebugConsole();
        LogWrite(L"---> START OF DEBUG CONSOLE <---\n");
    }
    CreateMainWindow(instance);
    ShowPlatformWindow(MainWindow, showCommand);
    // The faces are rasterised on the other core while the device and the shaders are made.
    PrepareFonts();

    // The hardware stage keeps no copy of its status; the entry's report stores it.
    if (FailureReported(LastStatus, FailureHardwareStage, EnumerateHardware())) {
        return 0;
    }
    if (FailureReported(LastStatus, FailureDeviceStage, InitializeD3D11())) {
        return 0;
    }
    if (FailureReported(LastStatus, FailureInputStage, InitializeInput())) {
        return 0;
    }
    if (FailureReported(LastStatus, FailureShaderStage, LoadShaders())) {
        return 0;
    }
    if (FailureReported(LastStatus, FailureFontStage, LoadFonts())) {
        return 0;
    }
    if (FailureReported(LastStatus, FailureGraphicsStage, LoadStartingGraphics())) {
        return 0;
    }
    // The graphics stage's initial view, seen from the camera's side.
    StartCamera();
    if (FailureReported(LastStatus, FailurePhysicsStage, LoadPhysics())) {
        return 0;
    }

    ShowPlatformCursor(false);
    ClipPlatformCursor(&Settings.ClipRect);
    SetTarget(PlayerPosition, 0.0f, 0.0f, -3.0f, -1.0);
    OpenFrameDump();
    // Start-up is over: what only it used goes back before the first frame.
    ReleasePhysicsCodePages();
    ReleaseStartupMemory();
    LogWrite(L"Entering main loop...\n");
    FocusTracking = true;
    GameState = Running;

    // The last message taken; the quit message's value becomes the exit code.
    WindowMessage message;
    int exitCode = 0;
    bool running = true;
    while (running) {
        JournalBeginFrame();
        running = DrainMessages(message, exitCode);
        RunFrame();
    }

    LogWrite(L"Main loop terminated!\n");
    CleanD3D11();
    // Not needed by the process itself; lets leak checkers run clean.
    ReleasePhysics();
    return exitCode;
}
