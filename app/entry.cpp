#include "app/entry.h"

#include "app/frame_dump.h"
#include "app/frame_loop.h"
#include "app/loop_entry.h"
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

namespace {
// Drains the message queue without waiting; false once the quit message has been taken, whose
// value is then the exit code (messages taken after it in the same drain do not change it).
// Input reports go to the input handler only while the loop runs (start-up drains too).
bool DrainMessages(WindowMessage& message, int& exitCode, bool handleInput) {
    bool running = true;
    while (JournalPeekMessage(&message)) {
        if (message.message == WindowMessageQuit) {
            if (running) {
                exitCode = static_cast<int>(message.wParam);
            }
            running = false;
        } else if (message.message == WindowMessageInput) {
            if (handleInput) {
                HandleRawInput(message);
            }
        } else {
            TranslateWindowMessage(message);
            DispatchWindowMessage(message);
        }
    }
    return running;
}

// A frame run from a modal loop of the system's (the window dragged, its menu open), which
// the loop's drain entered: it ends the frame that drain began and begins the next. The modal
// loop takes that frame's messages and hands its input reports to the window procedure; once
// the loop ends, the drain takes the rest and the loop's own frame ends it. So each frame of a
// journal runs once, after its input, as the frames of the loop do. A replay takes its input
// from the drain only, so it waits for the modal loop to end.
void RunModalLoopFrame() {
    if (JournalReplaying()) {
        return;
    }
    RunFrame();
    JournalBeginFrame();
}

// A close request that came during start-up reaches the window procedure as the loop's drain
// would hand it over, and start-up ends with the quit message's value as its exit code, as
// closing the window ends the loop; the log says no more than it did. Nothing reads input
// yet, so input taken with it is dropped.
bool StartupClosed(int& exitCode) {
    if (!PlatformCloseRequested()) {
        return false;
    }
    WindowMessage message;
    return !DrainMessages(message, exitCode, false);
}

// After a stage: true when start-up ends here, closed during the stage (exitCode is then the
// quit message's value) or failed (its failure reported, exit code 0).
bool StartupEnds(int32_t failure, Status status, int& exitCode) {
    if (StartupClosed(exitCode)) {
        return true;
    }
    if (FailureReported(LastStatus, failure, status)) {
        exitCode = 0;
        return true;
    }
    return false;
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

    // A stage that fails or is closed ends start-up; the hardware stage keeps no copy of its
    // status, the entry's report stores it.
    int exitCode = 0;
    if (StartupClosed(exitCode) ||
        StartupEnds(FailureHardwareStage, EnumerateHardware(), exitCode) ||
        StartupEnds(FailureDeviceStage, InitializeD3D11(), exitCode) ||
        StartupEnds(FailureInputStage, InitializeInput(), exitCode) ||
        StartupEnds(FailureShaderStage, LoadShaders(), exitCode) ||
        StartupEnds(FailureFontStage, LoadFonts(), exitCode) ||
        StartupEnds(FailureGraphicsStage, LoadStartingGraphics(), exitCode)) {
        return exitCode;
    }
    // The graphics stage's initial view, seen from the camera's side.
    StartCamera();
    if (StartupEnds(FailurePhysicsStage, LoadPhysics(), exitCode)) {
        return exitCode;
    }

    ShowPlatformCursor(false);
    ClipPlatformCursor(&Settings.ClipRect);
    OpenFrameDump();
    // Start-up is over: what only it used goes back before the first frame.
    ReleasePhysicsCodePages();
    ReleaseStartupMemory();
    LogWrite(L"Entering main loop...\n");
    SetLoopEntryValues();

    // The last message taken; the quit message's value becomes the exit code.
    WindowMessage message;
    bool running = true;
    SetModalLoopFrame(RunModalLoopFrame);
    while (running) {
        JournalBeginFrame();
        running = DrainMessages(message, exitCode, true);
        RunFrame();
    }
    SetModalLoopFrame(nullptr);

    LogWrite(L"Main loop terminated!\n");
    CleanD3D11();
    // Not needed by the process itself; lets leak checkers run clean.
    ReleasePhysics();
    return exitCode;
}
