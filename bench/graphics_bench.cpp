// Graphics costs on Mesa's llvmpipe under a private Xvfb with a 1600 x 900 screen: the
// graphics start-up stages, and frames per second with VSync off at 1600 x 900 for the
// program's clear-and-present frame, for that frame with 270 small draws through the shared
// buffers, for that frame with the three HUD panels (about a hundred small draws, each with
// its own uploads), for the program's whole frame (simulation, scene, HUD, texts, pause step,
// present), and for a bare SDL2 window that only clears and presents (the floor); and the
// cost of RenderFrame alone, from its first call to its pixels written. The ratio of the whole
// frame's rate to the clear-and-present frame's is printed at the end. The performance
// overlay: its cost alone, and its share of the whole frame, from frames drawn in turns with
// it once and twice; the rate without the overlay follows from it.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "app/frame_loop.h"
#include "app/loop_entry.h"
#include "app/main_window.h"
#include "e2e/test_paths.h"
#include "gpu/color_program.h"
#include "gpu/test_display.h"
#include "gpu/test_window.h"
#include "graphics/color_vertex.h"
#include "graphics/controller_panel.h"
#include "graphics/device.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/hardware_enumeration.h"
#include "graphics/keyboard_panel.h"
#include "graphics/mouse_panel.h"
#include "graphics/performance_overlay.h"
#include "graphics/shader_programs.h"
#include "input/button_states.h"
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

bool DisplayUp = false;
bool GraphicsUp = false;

bool EnsureDisplay() {
    if (!DisplayUp) {
        DisplayUp = StartTestDisplay(Width, Height) && ShowTestMainWindow(Width, Height);
    }
    return DisplayUp;
}

bool EnsureGraphics() {
    if (!GraphicsUp) {
        GraphicsUp = EnsureDisplay() && EnumerateHardware() == StatusOk &&
                     InitializeD3D11() == StatusOk && LoadStartingGraphics() == StatusOk &&
                     UseColorProgram();
    }
    return GraphicsUp;
}

bool SceneUp = false;
// Frames per second of the last runs, for the ratio printed at the end.
double ClearAndPresentRate = 0.0;
double WholeFrameRate = 0.0;

// The rest of the program's start-up: its shaders (read from the source tree, as from the
// working folder), fonts and physics, and the loop's starting values.
bool EnsureScene() {
    if (!SceneUp) {
        SceneUp = EnsureGraphics() && chdir(SourceDirectory().c_str()) == 0 &&
                  LoadShaders() == StatusOk && LoadFonts() == StatusOk && LoadPhysics() == StatusOk;
        StartCamera();
        SetLoopEntryValues();
    }
    return SceneUp;
}

using Clock = std::chrono::steady_clock;

double Rate(int64_t frames, Clock::time_point start) {
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return static_cast<double>(frames) / elapsed.count();
}

// The re-binds RenderFrame makes after the overlay.
void RebindAfterOverlay() {
    BindVertexBuffer(GraphicsContext.context, 0, DrawBuffers.vertexBuffer, ColorVertexStride, 0);
    BindShaderProgram(PlainProgram);
}

// The overlay where RenderFrame draws it, followed by the re-binds RenderFrame makes.
void DrawOverlayAtTheCorner() {
    DrawPerformanceOverlay(static_cast<float>(Width * 0.5), static_cast<float>(-Height * 0.5));
    RebindAfterOverlay();
}

// The three panels as RenderFrame draws them.
void DrawPanels() {
    BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthDisabledState, 1);
    BindShaderProgram(PlainProgram);
    DrawKeyboardPanel(0.0f, 300.0f);
    DrawMousePanel(90.0f, 330.0f);
    BindDrawBuffers();
    DrawControllerPanel(0.0f, 300.0f);
}

void CountFrames(benchmark::State& state) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HardwareStage(benchmark::State& state) {
    if (!EnsureDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(EnumerateHardware());
    }
}

// Every run makes a new context; the depth texture and the states of the earlier ones stay,
// as they do for the program, so the run count is kept small.
void BM_DeviceStage(benchmark::State& state) {
    if (!EnsureGraphics()) {
        state.SkipWithError("no graphics");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(InitializeD3D11());
    }
    GraphicsUp = LoadStartingGraphics() == StatusOk && UseColorProgram();
}

void BM_StartingGraphicsStage(benchmark::State& state) {
    if (!EnsureGraphics()) {
        state.SkipWithError("no graphics");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadStartingGraphics());
    }
}

void BM_ClearAndPresentFrame(benchmark::State& state) {
    if (!EnsureGraphics()) {
        state.SkipWithError("no graphics");
        return;
    }
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        BeginFrame();
        PresentSwapChain(GraphicsContext.swapChain, 0);
    }
    ClearAndPresentRate = Rate(state.iterations(), start);
    CountFrames(state);
}

// One iteration of the program's loop without the message drain (no input arrives here),
// with a number of overlays drawn in addition to the frame's own.
int ExtraOverlays = 0;
void DrawExtraOverlays() {
    for (int i = 0; i < ExtraOverlays; ++i) {
        // The frame's own figures: sampling again would scroll the CPU graph once more.
        DrawOverlayFigures(ShownOverlayFigures, static_cast<float>(Width * 0.5),
                           static_cast<float>(-Height * 0.5));
        RebindAfterOverlay();
    }
}

void LoopIteration(int extraOverlays) {
    ExtraOverlays = extraOverlays;
    RunFrame(DrawExtraOverlays);
}

void BM_WholeFrame(benchmark::State& state) {
    if (!EnsureScene()) {
        state.SkipWithError("no scene");
        return;
    }
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        LoopIteration(0);
    }
    WholeFrameRate = Rate(state.iterations(), start);
    CountFrames(state);
}

double Median(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The frame as the program runs it and the same frame with a second overlay, in turns, so
// that both meet the same load of the machine; the medians' difference is the overlay's share
// of a frame, and the frame without it is the program's frame less that share.
void BM_OverlayShareOfTheFrame(benchmark::State& state) {
    if (!EnsureScene()) {
        state.SkipWithError("no scene");
        return;
    }
    std::vector<double> once;
    std::vector<double> twice;
    once.reserve(1 << 16);
    twice.reserve(1 << 16);
    for (auto _ : state) {
        for (int extra = 0; extra <= 1; ++extra) {
            const Clock::time_point start = Clock::now();
            LoopIteration(extra);
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            (extra == 0 ? once : twice).push_back(ms);
        }
    }
    const double frame = Median(once);
    const double share = Median(twice) - frame;
    state.counters["frame_ms"] = frame;
    state.counters["overlay_ms"] = share;
    state.counters["fps_with"] = 1000.0 / frame;
    state.counters["fps_without"] = 1000.0 / (frame - share);
}

// Times draw from its call until its pixels are in the target: the target is cleared, prepare
// run and the clear finished before the clock starts; a one-pixel read waits for the draws.
template <typename Prepare, typename Draw>
void TimeUntilDrawn(benchmark::State& state, Prepare prepare, Draw draw) {
    if (!EnsureScene()) {
        state.SkipWithError("no scene");
        return;
    }
    uint8_t pixel[4] = {};
    for (auto _ : state) {
        BeginFrame();
        prepare();
        ReadRenderTargetPixels(GraphicsContext.context, GraphicsContext.renderTargetView, 0, 0, 1,
                               1, pixel);
        const Clock::time_point start = Clock::now();
        draw();
        ReadRenderTargetPixels(GraphicsContext.context, GraphicsContext.renderTargetView, 0, 0, 1,
                               1, pixel);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// DrawPerformanceOverlay in the state RenderFrame draws it in (depth testing off, the plain
// program).
void BM_OverlayAlone(benchmark::State& state) {
    TimeUntilDrawn(
        state,
        [] {
            BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthDisabledState, 1);
            BindShaderProgram(PlainProgram);
        },
        DrawOverlayAtTheCorner);
}

void BM_RenderFrameAlone(benchmark::State& state) {
    TimeUntilDrawn(
        state, [] {}, [] { RenderFrame(1.0 / 60.0); });
}

void BM_FrameWithSmallDraws(benchmark::State& state) {
    if (!EnsureGraphics()) {
        state.SkipWithError("no graphics");
        return;
    }
    const int draws = static_cast<int>(state.range(0));
    for (auto _ : state) {
        BeginFrame();
        BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthDisabledState, 1);
        for (int i = 0; i < draws; ++i) {
            const float x = static_cast<float>((i % 30) * 50 - 750);
            const float y = static_cast<float>((i / 30) * 50 - 400);
            DrawRect2D(40.0f, 40.0f, x, y, Float4{1.0f, 0.5f, 0.0f, 1.0f},
                       Float4{1.0f, 1.0f, 1.0f, 1.0f});
        }
        PresentSwapChain(GraphicsContext.swapChain, 0);
    }
    CountFrames(state);
}

// The clear-and-present frame with the keyboard, mouse and controller panels: 86 + 4 + 15
// quads and 4 discs, 109 draws.
void BM_FrameWithPanels(benchmark::State& state) {
    if (!EnsureScene()) {
        state.SkipWithError("no scene");
        return;
    }
    for (auto _ : state) {
        BeginFrame();
        DrawPanels();
        PresentSwapChain(GraphicsContext.swapChain, 0);
    }
    CountFrames(state);
}

// The processor's side of the three panels alone: building and uploading, no present.
void BM_PanelDrawCalls(benchmark::State& state) {
    if (!EnsureScene()) {
        state.SkipWithError("no scene");
        return;
    }
    for (auto _ : state) {
        DrawPanels();
    }
    PresentSwapChain(GraphicsContext.swapChain, 0);
}

// The floor: a window of the same size with its own GL 4.5 context, cleared and swapped.
// It runs after the program's benchmarks, whose context it replaces as the current one.
void BM_BareSdlClearAndPresent(benchmark::State& state) {
    if (!EnsureDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    ShowPlatformWindow(MainWindow, ShowCommandHide);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, Width, Height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        state.SkipWithError("no bare window");
        return;
    }
    SDL_GL_SetSwapInterval(0);
    glClearColor(0.0f, 0.2f, 0.4f, 0.0f);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    CountFrames(state);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
} // namespace

BENCHMARK(BM_HardwareStage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceStage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartingGraphicsStage)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_ClearAndPresentFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FrameWithSmallDraws)
    ->Arg(270)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OverlayShareOfTheFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(6.0);
BENCHMARK(BM_OverlayAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_RenderFrameAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_FrameWithPanels)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PanelDrawCalls)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_BareSdlClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ClearAndPresentRate > 0.0 && WholeFrameRate > 0.0) {
        std::printf("whole frame %.0f fps, clear-and-present frame %.0f fps: ratio %.2f\n",
                    WholeFrameRate, ClearAndPresentRate, WholeFrameRate / ClearAndPresentRate);
    }
    if (DisplayUp) {
        StopTestDisplay();
    }
    return 0;
}
