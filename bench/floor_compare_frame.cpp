// The program's own frame loop inside the benchmark's child process, for the runs that need
// the loop altered (clear and present only, the overlay drawn ten times more).
#include <string>

#include "app/frame_loop.h"
#include "app/loop_entry.h"
#include "app/main_window.h"
#include "gpu/test_window.h"
#include "graphics/device.h"
#include "graphics/draw_buffers.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/hardware_enumeration.h"
#include "graphics/performance_overlay.h"
#include "graphics/shader_programs.h"
#include "input/button_states.h"
#include "input/input_stage.h"
#include "services/app_state.h"
#include "services/frame_clock.h"
#include "services/mouse_motion.h"
#include "services/settings.h"
#include "simulation/camera.h"
#include "simulation/physics_step.h"
#include "simulation/physics_world.h"
#include "simulation/player_movement.h"

namespace {
constexpr int Width = 1600;
constexpr int Height = 900;

void DrainMessages() {
    WindowMessage message;
    while (PeekWindowMessage(&message)) {
        TranslateWindowMessage(message);
        DispatchWindowMessage(message);
    }
}

// The overlay's cost is measured as the frame with this many more overlays, less the frame,
// divided by their number: one more overlay alone is lost in the noise of two runs.
constexpr int ExtraOverlays = 10;

void DrawExtraOverlays() {
    for (int i = 0; i < ExtraOverlays; ++i) {
        // The frame's own figures: sampling again would scroll the CPU graph once more.
        DrawOverlayFigures(ShownOverlayFigures, static_cast<float>(Settings.WindowWidth * 0.5),
                           static_cast<float>(-Settings.WindowHeight * 0.5));
        RebindAfterText();
    }
}

} // namespace

// The program's start-up stages, as its entry runs them, in a window of the measured size.
bool StartProgramInProcess() {
    if (!ShowTestMainWindow(Width, Height) || EnumerateHardware() < 0 || InitializeD3D11() < 0 ||
        InitializeInput() < 0 || LoadShaders() < 0 || LoadFonts() < 0 ||
        LoadStartingGraphics() < 0 || LoadPhysics() < 0) {
        return false;
    }
    StartCamera();
    SetLoopEntryValues();
    return true;
}

// One turn of the program's loop: its messages, then its frame.
void RunProgramFrameOnce(void (*afterRender)()) {
    DrainMessages();
    RunFrame(afterRender);
}

// Runs the program's start-up stages and its loop until the probe ends the process: mode
// "--clear-present" (BeginFrame and present only), "--frame" (the whole frame) or
// "--frame-overlay-11" (the whole frame with the overlay drawn ten times more).
int RunProgramFrame(const char* modeText) {
    const std::string mode = modeText;
    if (!StartProgramInProcess()) {
        return 1;
    }
    const bool clearOnly = mode == "--clear-present";
    const bool overlayMore = mode == "--frame-overlay-11";
    for (;;) {
        DrainMessages();
        if (clearOnly) {
            TickFrameClock();
            BeginFrame();
            PresentSwapChain(GraphicsContext.swapChain, 0);
            RollOverFrameInput();
        } else {
            RunFrame(overlayMore ? DrawExtraOverlays : nullptr);
        }
    }
}
