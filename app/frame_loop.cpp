/*
 * One frame's body; the delta from the clock's tick feeds both the simulation step, which runs
 * only while the game runs, and the render.
 */
#include "app/frame_loop.h"

#include "app/frame_dump.h"
#include "app/pause.h"
#include "graphics/frame.h"
#include "graphics/graphics_context.h"
#include "input/button_states.h"
#include "services/app_state.h"
#include "services/debug_console.h"
#include "services/frame_clock.h"
#include "services/settings.h"
#include "simulation/simulation_step.h"

void RunFrame(void (*afterRender)()) {
    TickFrameClock();
    BeginFrame();
    const double dt = FrameClock.FrameDelta;
    if (GameState == Running) {
        StepSimulation(dt);
    }
    RenderFrame(dt);
    if (afterRender != nullptr) {
        afterRender();
    }
    UpdatePause();
    // After the pause sheet and before present, so the dumped back buffer is the picture
    // presented.
    DumpFrame();
    PresentSwapChain(GraphicsContext.swapChain, Settings.VSync ? 1 : 0);
    if (Settings.Debug) {
        WriteStatusLine();
    }
    // Last, after the dump has written this frame's button states.
    RollOverFrameInput();
}
