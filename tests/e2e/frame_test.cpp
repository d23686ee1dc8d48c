// The real program's frames at 1600 x 900: the scene where the starting camera and the body
// positions put it, the turning marker, and Escape's pause under the dimming sheet.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/e2e_harness.h"

// Display keys of the build under test: the Windows build under Wine runs as a pop-up window,
// since Wine draws a windowed window's caption and border inside the X window itself; the
// picture then lies at the same pixels.
#ifndef VELMORA_FRAME_DISPLAY_KEYS
#define VELMORA_FRAME_DISPLAY_KEYS ""
#endif
// How many times longer than the Linux build a frame may take: the waits between input and
// pictures grow by this factor (Wine's frames at 1600 x 900 are several times slower).
#ifndef VELMORA_FRAME_SLOWNESS
#define VELMORA_FRAME_SLOWNESS 1
#endif

namespace {
constexpr int Width = 1600;
constexpr int Height = 900;
constexpr unsigned Background = 0x003366; // the clear colour (0, 51, 102)
constexpr unsigned White = 0xFFFFFF;      // every box: colours above 1 saturate

// A world point relative to the eye (x right, y up, z ahead), projected to window pixels
// through the perspective of a vertical field of view of pi/4 at the window's aspect ratio.
struct WindowPoint {
    int x = 0;
    int y = 0;
};
WindowPoint Project(double x, double y, double z) {
    const double h = 1.0 / std::tan(3.14159265358979 / 8.0);
    const double w = h * Height / Width;
    return {static_cast<int>(std::lround(Width / 2.0 * (1.0 + w * x / z))),
            static_cast<int>(std::lround(Height / 2.0 * (1.0 - h * y / z)))};
}

// The starting camera once it has settled: the steering point at (0, s, -3) (s = the body's
// centre height less 1), the orbit's pivot 0.75 above it; pitch and yaw pi/2 and distance 1.2
// put the eye m x 1.2 = 2.928 behind the pivot (m = 1.2^2 + 1) looking along +z, and the
// view lifts the eye by 0.6. Only heights relative to the eye matter below.
constexpr double EyeZ = -3.0 - 2.44 * 1.2;
constexpr double EyeAboveSteering = 0.75 + 0.6;
// The player's box (half-height 0.3) rests on the ground (y = 0): centre 0.3, s = -0.7.
constexpr double RestingSteeringY = -0.7;
constexpr double EyeY = RestingSteeringY + EyeAboveSteering;

std::string Hex(unsigned colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

// True when every channel of actual is within one step of expected.
bool Near(unsigned actual, unsigned expected) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (a - e > 1 || e - a > 1) {
            return false;
        }
    }
    return true;
}

class FrameEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(StartXvfb(server, Width, Height)); }
    void TearDown() override {
        if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        StopXvfb(server);
    }
    unsigned Pixel(WindowPoint point) {
        return ReadPixel(server.display, window, point.x, point.y);
    }
    std::vector<unsigned> Region(WindowPoint topLeft, WindowPoint bottomRight) {
        return ReadPixels(server.display, window, topLeft.x, topLeft.y, bottomRight.x - topLeft.x,
                          bottomRight.y - topLeft.y);
    }
    // Waits until two pictures half a second apart agree outside the given rectangles (top
    // left, bottom right); false when timeoutMs passes first.
    bool WaitUntilStill(std::initializer_list<std::pair<WindowPoint, WindowPoint>> moving,
                        int timeoutMs) {
        const auto still = [&]() {
            std::vector<unsigned> pixels = Region({0, 0}, {Width, Height});
            for (const auto& [topLeft, bottomRight] : moving) {
                for (int y = topLeft.y; y < bottomRight.y; ++y) {
                    for (int x = topLeft.x; x < bottomRight.x; ++x) {
                        pixels[static_cast<size_t>(y) * Width + static_cast<size_t>(x)] = 0;
                    }
                }
            }
            return pixels;
        };
        std::vector<unsigned> before = still();
        for (int waited = 0; waited < timeoutMs; waited += 500) {
            SleepMs(500);
            std::vector<unsigned> now = still();
            if (now == before) {
                return true;
            }
            before = std::move(now);
        }
        return false;
    }
    // Presses and releases Escape in separate frames, then leaves a few frames to be shown.
    void TypeEscape() {
        SendKey(server.display, "Escape", true);
        SleepMs(150 * VELMORA_FRAME_SLOWNESS);
        SendKey(server.display, "Escape", false);
        SleepMs(300 * VELMORA_FRAME_SLOWNESS);
    }

    XvfbServer server;
    VelmoraProcess process;
    Window window = 0;
};

TEST_F(FrameEndToEnd, SceneMarkerAndPause) {
    ASSERT_TRUE(StartVelmora(process, &server,
                             MakeWorkDir("[display]\n" VELMORA_FRAME_DISPLAY_KEYS
                                         "WindowWidth=1600\nWindowHeight=900\n[game]\nDebug=1\n")));
    window = WaitForWindow(server.display, "Velmora", 60000);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    // The world runs from the loop's start on, which follows the window's by the start-up.
    for (int waited = 0;
         waited < 60000 &&
         ReadFile(process.stdoutPath).find("Entering main loop...\n") == std::string::npos;
         waited += 20) {
        SleepMs(20);
    }
    const auto shown = std::chrono::steady_clock::now();
    SleepMs(1500);
    EXPECT_TRUE(SaveWindowPicture(server.display, window, ArtifactPath("first-seconds.png")));
    // The player glides to (0, s, -3) and lands, the cubes fall from up to 80 m (4 s) onto
    // the turning marker and tumble off it: wait until nothing moves but what stands on the
    // marker and the performance overlay's figures (a slower machine simulates slower).
    std::this_thread::sleep_until(shown + std::chrono::seconds(6));
    ASSERT_TRUE(WaitUntilStill(
        {{{680, 150}, {920, 470}}, {{Width - 260, Height - 200}, {Width, Height}}}, 20000))
        << "the picture never settled";
    EXPECT_TRUE(SaveWindowPicture(server.display, window, ArtifactPath("settled.png")));

    // The player's centre: 1 above the steering point, 0.35 below the eye whatever s is.
    const WindowPoint player = Project(0.0, 1.0 - EyeAboveSteering, 3.0 - EyeZ);
    // The wall's inner face (x = -2.7) at the eye's height: on the centre row; its far end
    // (z = 4) ends the wall there, and the sky beyond it is empty.
    const WindowPoint wall = Project(-2.7, 0.0, 0.0 - EyeZ);
    const WindowPoint wallEnd = Project(-2.7, 0.0, 4.0 - EyeZ);
    const WindowPoint beyondWall{wallEnd.x + 15, wallEnd.y - 20};
    // Below the nearest ground line (z = -2), right of the player and above the performance
    // overlay, whose texts start 200 rows above the bottom: nothing is drawn there.
    const WindowPoint nearLine = Project(2.0, -EyeY, -2.0 - EyeZ);
    const WindowPoint empty{(nearLine.x + Width) / 2, (nearLine.y + Height - 200) / 2};
    ASSERT_LT(player.x, nearLine.x);
    // Sky far to the right, 4 m up: out of reach of the cubes once they have landed.
    const WindowPoint sky = Project(6.0, 4.0 - EyeY, 4.0 - EyeZ);

    const struct {
        const char* what;
        WindowPoint at;
        unsigned colour;
    } probes[] = {
        {"player", player, White},
        {"wall", wall, White},
        {"beyond the wall's end", beyondWall, Background},
        {"empty ground", empty, Background},
        {"sky", sky, Background},
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(Hex(Pixel(probe.at)), Hex(probe.colour))
            << probe.what << " at " << probe.at.x << ", " << probe.at.y;
    }

    // The marker (half-extent 0.15 at (0, 0.5, 0)) shows above the player's top: from the
    // eye's height down to the player's top edge, within its diagonal's half-width.
    const double markerDistance = 0.0 - EyeZ - 0.15;
    const WindowPoint markerLeft = Project(-0.22, 0.65 - EyeY + 0.02, markerDistance);
    const WindowPoint playerTop = Project(0.22, 1.3 - EyeAboveSteering, 3.0 - 0.15 - EyeZ);
    const WindowPoint markerRight{Project(0.22, 0.0, markerDistance).x, playerTop.y};
    ASSERT_LT(markerLeft.y, markerRight.y);
    // Pictures half a second and 0.8 s after the first: a quarter turn a second changes the
    // silhouette of a square box unless both differ from the first by multiples of its
    // symmetry, which 45 and 72 degrees cannot both be.
    const std::vector<unsigned> first = Region(markerLeft, markerRight);
    SleepMs(500 * VELMORA_FRAME_SLOWNESS);
    const std::vector<unsigned> half = Region(markerLeft, markerRight);
    SleepMs(300 * VELMORA_FRAME_SLOWNESS);
    const std::vector<unsigned> later = Region(markerLeft, markerRight);
    EXPECT_TRUE(first != half || first != later) << "the marker stood still while running";

    TypeEscape();
    const unsigned dimmed = Pixel(sky);
    // Black at a quarter opacity over (0, 51, 102): three quarters of each channel.
    EXPECT_TRUE(Near(dimmed, 0x00264C))
        << Hex(dimmed) << " is not three quarters of the background";
    EXPECT_TRUE(SaveWindowPicture(server.display, window, ArtifactPath("paused.png")));
    // All but the performance overlay's corner, whose figures go on changing while paused.
    const auto stillPart = [this] {
        std::vector<unsigned> part = Region({0, 0}, {Width - 260, Height});
        const std::vector<unsigned> aboveOverlay = Region({Width - 260, 0}, {Width, Height - 200});
        part.insert(part.end(), aboveOverlay.begin(), aboveOverlay.end());
        return part;
    };
    const std::vector<unsigned> pausedFirst = stillPart();
    SleepMs(500 * VELMORA_FRAME_SLOWNESS);
    EXPECT_TRUE(pausedFirst == stillPart()) << "the picture moved while paused";

    // Mouse motion while paused is rolled over every frame: it does not turn the view after
    // the pause (a quarter of a turn and more if it did).
    MovePointerBy(server.display, 300, 0);
    SleepMs(200 * VELMORA_FRAME_SLOWNESS);

    TypeEscape();
    EXPECT_EQ(Hex(Pixel(sky)), Hex(Background));
    for (const auto& probe : probes) {
        EXPECT_EQ(Hex(Pixel(probe.at)), Hex(probe.colour))
            << probe.what << " at " << probe.at.x << ", " << probe.at.y << " after the pause";
    }
    const std::vector<unsigned> resumed = Region(markerLeft, markerRight);
    SleepMs(500 * VELMORA_FRAME_SLOWNESS);
    const std::vector<unsigned> resumedHalf = Region(markerLeft, markerRight);
    SleepMs(300 * VELMORA_FRAME_SLOWNESS);
    EXPECT_TRUE(resumed != resumedHalf || resumed != Region(markerLeft, markerRight))
        << "the marker did not turn again after resuming";

    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, 20000));
    EXPECT_EQ(process.exitCode, 0);
}
} // namespace
