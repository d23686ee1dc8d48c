// The frame loop's order, through the real entry: the real window, device, shaders, fonts and
// input services under a private Xvfb, keys, buttons and the close pushed as SDL events the
// way the window system delivers them, and the mouse moved through the X test extension (the
// platform reads the pointer's motion from the X server's raw events). Only the console is a test
// implementation: the status line, written at step 8 of every frame (each frame is made at least 50
// ms long), hands control to the test, which reads the frame's records and queues the input for the
// next frame's drain.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/entry.h"
#include "gpu/test_display.h"
#include "input/input_state.h"
#include "platform/console.h"
#include "platform/shader_compiler.h"
#include "services/mouse_motion.h"
#include "services/settings.h"
#include "simulation/camera.h"
#include "simulation/player_movement.h"

namespace fs = std::filesystem;

namespace {
// What the test reads at the end of a frame, before the roll-overs.
struct FrameRecord {
    float playerY = 0.0f;       // PlayerPosition.current.y
    Float3 playerTarget{};      // PlayerPosition.target
    float focusTargetY = 0.0f;  // CameraFocus.target.y
    float yaw = 0.0f;           // CameraOrbit.yaw
    bool focusTracking = false; // FocusTracking
    ButtonState forward = Up;   // kForward
};

std::vector<FrameRecord> Frames;

uint32_t WindowId() {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    return window != nullptr ? SDL_GetWindowID(window) : 0;
}

void PushKey(SDL_Keycode key, SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void PushMiddleButton(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId();
    event.button.button = SDL_BUTTON_MIDDLE;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    SDL_PushEvent(&event);
}

void PushClose() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowId();
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

// Frame numbers (from 1) at whose end the test queues input for the next frame.
constexpr size_t MouseFrame = 5;
constexpr size_t TapFrame = 8;
constexpr size_t MiddleFrame = 11;
constexpr size_t CloseFrame = 14;

// Step 8 of frame n: record it, then queue what frame n + 1 drains.
void EndOfFrame() {
    Frames.push_back({PlayerPosition.current.y, PlayerPosition.target, CameraFocus.target.y,
                      CameraOrbit.yaw, FocusTracking, ActionBindings.kForward.state});
    const size_t n = Frames.size();
    if (n == MouseFrame) {
        MoveTestPointerBy(100, 0);
    } else if (n == TapFrame) {
        // Down and up within one frame: the key reads Released in the next.
        PushKey(SDLK_w, SDL_SCANCODE_W, true);
        PushKey(SDLK_w, SDL_SCANCODE_W, false);
    } else if (n == MiddleFrame) {
        PushMiddleButton(true);
    } else if (n == MiddleFrame + 2) {
        PushMiddleButton(false);
    } else if (n >= CloseFrame) {
        PushClose();
    }
    // At least 50 ms to the next tick, so that every frame writes its status line.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}
} // namespace

// The console of this test: the status line's last piece ends the frame.
bool OpenConsole() {
    return true;
}

Status WriteConsoleText(const wchar_t* text) {
    if (std::wstring(text) == L" (Y)") {
        EndOfFrame();
    }
    return 0;
}

void PlaceConsoleWindow(int32_t, int32_t) {}

namespace {
TEST(FrameLoop, StepsRunInTheirOrderThroughTheRealEntry) {
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run through ctest, which names the source folder";
    ASSERT_TRUE(StartTestDisplay(1600, 900));
    const fs::path work = fs::path(::testing::TempDir()) / "velmora_frame_loop";
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(fs::path(source) / "Shaders", work / "Shaders", fs::copy_options::recursive);
    std::ofstream(work / "config.ini")
        << "[display]\nWindowWidth=640\nWindowHeight=480\n[game]\nDebug=1\nmSensibility=1\n";
    const fs::path previous = fs::current_path();
    fs::current_path(work);

    const int exitCode = WinMain(nullptr, nullptr, "", ShowCommandNormal);
    ReleaseShaderCompiler(); // as the process entry does after the entry returns

    fs::current_path(previous);
    fs::remove_all(work);
    StopTestDisplay();
    EXPECT_EQ(exitCode, 0);
    // The frame whose drain took the close still ran to its end.
    ASSERT_EQ(Frames.size(), CloseFrame + 1);

    // Camera before physics: the pivot of frame n stands on the steering point as frame n - 1
    // left it, while the body is still falling from its start.
    for (size_t n = 2; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const FrameRecord& before = Frames[n - 2];
        const FrameRecord& now = Frames[n - 1];
        EXPECT_GT(before.playerY - now.playerY, 1e-3f) << "still falling";
        EXPECT_NEAR(now.focusTargetY, before.playerY + 0.75f, 1e-5f);
    }

    // Mouse roll-over after the camera: movement drained in frame n turns the view in n + 1.
    const float km = Settings.mSensibility * 0.005f;
    EXPECT_EQ(Frames[MouseFrame].yaw, Frames[MouseFrame - 1].yaw);
    EXPECT_NEAR(Frames[MouseFrame + 1].yaw, Frames[MouseFrame - 1].yaw - 100 * km, 1e-5f);

    // Input roll-over after the movement step: a key pressed and released within one drain
    // reads Released in that frame and moves the steering target.
    const FrameRecord& tapped = Frames[TapFrame];
    EXPECT_EQ(tapped.forward, Released);
    const Float3 before = Frames[TapFrame - 1].playerTarget;
    const float moved =
        std::hypot(tapped.playerTarget.x - before.x, tapped.playerTarget.z - before.z);
    EXPECT_GT(moved, 0.1f); // 4 units a second for at least 50 ms
    EXPECT_EQ(Frames[TapFrame + 1].forward, Up);

    // The view reset starts in the frame after the press, when the button reads Held.
    EXPECT_TRUE(Frames[MiddleFrame].focusTracking);
    EXPECT_FALSE(Frames[MiddleFrame + 1].focusTracking);
}
} // namespace
