// Graphics costs on Mesa's llvmpipe under a private Xvfb with a 1600 x 900 screen: the
// graphics start-up stages, and frames per second with VSync off at 1600 x 900 for the
// program's clear-and-present frame, for that frame with 270 small draws through the shared
// buffers, for that frame with the three HUD panels (about a hundred small draws, each with
// its own uploads), and for a bare SDL2 window that only clears and presents (the floor).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <unistd.h>

#include "app/main_window.h"
#include "gpu/color_program.h"
#include "gpu/test_display.h"
#include "graphics/controller_panel.h"
#include "graphics/device.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/frame.h"
#include "graphics/hardware_enumeration.h"
#include "graphics/keyboard_panel.h"
#include "graphics/mouse_panel.h"
#include "graphics/shader_programs.h"
#include "services/app_state.h"
#include "services/settings.h"

namespace {
constexpr int Width = 1600;
constexpr int Height = 900;

bool DisplayUp = false;
bool GraphicsUp = false;

bool EnsureDisplay() {
    if (!DisplayUp) {
        DisplayUp = StartTestDisplay(Width, Height);
        Settings = SettingsRecord{};
        Settings.WindowWidth = Width;
        Settings.WindowHeight = Height;
        Settings.AspectRatio = static_cast<float>(Width) / static_cast<float>(Height);
        CreateMainWindow(nullptr);
        ShowPlatformWindow(MainWindow, ShowCommandNormal);
    }
    return DisplayUp && MainWindow != nullptr;
}

bool EnsureGraphics() {
    if (!GraphicsUp) {
        GraphicsUp = EnsureDisplay() && EnumerateHardware() == StatusOk &&
                     InitializeD3D11() == StatusOk && LoadStartingGraphics() == StatusOk &&
                     UseColorProgram();
    }
    return GraphicsUp;
}

// The real shaders, read from the source tree's Shaders folder as the program reads its own.
bool EnsureShaders() {
    static bool loaded = false;
    if (!loaded) {
        loaded = EnsureGraphics() && chdir(VELMORA_SOURCE_DIR) == 0 && LoadShaders() == StatusOk;
    }
    return loaded;
}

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
    for (auto _ : state) {
        BeginFrame();
        PresentSwapChain(GraphicsContext.swapChain, 0);
    }
    CountFrames(state);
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
    if (!EnsureShaders()) {
        state.SkipWithError("no shaders");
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
    if (!EnsureShaders()) {
        state.SkipWithError("no shaders");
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
BENCHMARK(BM_FrameWithPanels)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PanelDrawCalls)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_BareSdlClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (DisplayUp) {
        StopTestDisplay();
    }
    return 0;
}
