// The real program on a headless Wayland compositor (sway), as a user of a Wayland desktop
// runs it: the window at its configured size and opaque over a red background, the scene,
// keys from a virtual keyboard lighting their caps, relative motion from a virtual pointer
// turning the view and counting in the readouts, Escape pausing, a window the compositor
// closing through the compositor, and a start-up failure's text where no box can be shown. With
// XWayland beside the compositor the window is still a Wayland client, and the failure boxes
// show through XWayland.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "e2e/e2e_harness.h"
#include "e2e/hud_rects.h"
#include "e2e/replay.h"
#include "e2e/sway_session.h"

namespace {
constexpr int OutputWidth = 1920;
constexpr int OutputHeight = 1080;
constexpr int Width = 1600;
constexpr int Height = 900;
constexpr unsigned Sky = 0x003366;       // the clear colour (0, 51, 102)
constexpr unsigned DimmedSky = 0x00264C; // under the pause sheet
constexpr unsigned White = 0xFFFFFF;
constexpr unsigned Blue = 0x0000FF; // a held key's cap
constexpr int WaitMs = 60000;

// Linux input codes of the keys pressed.
constexpr int KeyEscape = 1;
constexpr int KeyW = 17;
constexpr int KeySpace = 57;

std::string Hex(unsigned colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

// The starting camera once settled (the frame test derives these): the eye 2.928 behind the
// steering point at z = -3, 1.35 above it; the wall's inner face at x = -2.7 ends at z = 4.
constexpr double EyeZ = -3.0 - 2.44 * 1.2;

// A point relative to the eye, projected with a vertical field of view of pi/4.
WindowPoint Project(double x, double y, double z) {
    const double h = 1.0 / std::tan(3.14159265358979 / 8.0);
    const double w = h * Height / Width;
    return {static_cast<int>(std::lround(Width / 2.0 * (1.0 + w * x / z))),
            static_cast<int>(std::lround(Height / 2.0 * (1.0 - h * y / z)))};
}

class WaylandEndToEnd : public ::testing::Test {
  protected:
    // Sessions with an X server beside the compositor are the fixture below.
    virtual bool WithXwayland() const { return false; }

    void SetUp() override {
        PinTestFonts();
        if (!StartSway(session, OutputWidth, OutputHeight, WithXwayland())) {
            // Only a compositor that cannot run here skips: everything after is a failure.
            GTEST_SKIP() << "headless sway cannot start: " << session.failure;
        }
    }
    void TearDown() override {
        if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        StopSway(session);
    }

    bool Start(const std::string& workDir) {
        const std::vector<std::string> environment = SwayClientEnvironment(session);
        process.environment.insert(process.environment.end(), environment.begin(),
                                   environment.end());
        return StartVelmora(process, nullptr, workDir);
    }

    // A rectangle of the window's picture, taken until check accepts it; the last one taken.
    Screenshot WaitForPicture(int x, int y, int width, int height,
                              const std::function<bool(const Screenshot&)>& check) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
        Screenshot shot;
        do {
            shot = TakeScreenshot(session, window.x + x, window.y + y, width, height);
            if (!shot.pixels.empty() && check(shot)) {
                break;
            }
        } while (std::chrono::steady_clock::now() < deadline);
        return shot;
    }

    // The colour at a point of the window once it is the one wanted, or the last one seen.
    unsigned WaitForColourAt(WindowPoint point, unsigned colour) {
        const Screenshot shot =
            WaitForPicture(point.column, point.row, 1, 1,
                           [&](const Screenshot& s) { return s.At(0, 0) == colour; });
        return shot.pixels.empty() ? 0xFFFFFFFFu : shot.At(0, 0);
    }

    // Where the wall ends on a row, seen from the left: the first sky column, -1 if none.
    int WallEndColumn(int row) {
        const Screenshot shot = TakeScreenshot(session, window.x, window.y + row, Width, 1);
        for (int x = 0; x < shot.width; ++x) {
            if (shot.At(x, 0) == Sky) {
                return x;
            }
        }
        return -1;
    }

    bool Swaymsg(const std::string& command) {
        const std::string line = "env XDG_RUNTIME_DIR='" + session.runtimeDir + "' SWAYSOCK='" +
                                 session.ipcSocket + "' swaymsg '" + command + "' >/dev/null";
        return std::system(line.c_str()) == 0;
    }

    SwaySession session;
    VelmoraProcess process;
    SwayWindow window;
};

TEST_F(WaylandEndToEnd, WindowSceneKeysMousePauseAndClose) {
    // The pointer waits where the compositor centres the window, so it is over it at once.
    ASSERT_TRUE(SendWaylandInput(session, "moveto 960 540 1920 1080"));
    ASSERT_TRUE(Start(MakeWorkDir("[display]\nWindowWidth=1600\nWindowHeight=900\n"
                                  "WindowX=300\nWindowY=200\n[game]\nDebug=1\n")));
    window = WaitForSwayWindow(session, "Velmora", WaitMs);
    ASSERT_TRUE(window.found) << ReadFile(process.stderrPath);
    // The configured size, kept by floating the window (no position: the compositor centres).
    EXPECT_TRUE(window.floating);
    EXPECT_EQ(window.width, Width);
    EXPECT_EQ(window.height, Height);
    ASSERT_NE(WaitForLog(process, "Entering main loop...\n", WaitMs).find("Entering main loop"),
              std::string::npos)
        << ReadFile(process.stderrPath);
    window = WaitForSwayWindow(session, "Velmora", WaitMs);

    // Opaque: over the red background the sky keeps its own colour, with no red mixed in.
    const WindowPoint topRight{Width - 1, 0};
    EXPECT_EQ(Hex(WaitForColourAt(topRight, Sky)), Hex(Sky)) << "a see-through window";

    // The scene once the camera has settled: the wall's inner face on the left at the eye's
    // height, and where the wall ends, the sky.
    const WindowPoint wall = Project(-2.7, 0.0, 0.0 - EyeZ);
    const WindowPoint wallEnd = Project(-2.7, 0.0, 4.0 - EyeZ);
    const int wallEndRow = wallEnd.row - 20;
    EXPECT_EQ(Hex(WaitForColourAt(wall, White)), Hex(White)) << "the wall";
    const auto settleBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    int settled = WallEndColumn(wallEndRow);
    while (std::abs(settled - wallEnd.column) > 3 && std::chrono::steady_clock::now() < settleBy) {
        settled = WallEndColumn(wallEndRow);
    }
    EXPECT_NEAR(settled, wallEnd.column, 3) << "the wall's far end";

    // Relative motion through the pointer lock: the readouts count it and the view turns.
    ASSERT_TRUE(SendWaylandInput(session, "move 100 50"));
    const std::string moved = "100.000000 (X) 50.000000 (Y)";
    EXPECT_NE(WaitForLog(process, moved, WaitMs).find(moved), std::string::npos)
        << "relative motion never reached the totals";
    const auto turnBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    int turned = WallEndColumn(wallEndRow);
    while (std::abs(turned - settled) <= 20 && std::chrono::steady_clock::now() < turnBy) {
        turned = WallEndColumn(wallEndRow);
    }
    EXPECT_GT(std::abs(turned - settled), 20) << "the view did not turn";

    // Keys through the virtual keyboard: a held cap turns blue, a released one white again.
    const std::vector<HudRect> rects = ReadHudRects(Width, Height);
    for (const int key : {KeyW, KeySpace}) {
        SCOPED_TRACE(key);
        const WindowPoint cap = CentrePixel(FindHudRect(rects, "key", key == KeyW ? "W" : "Space"));
        ASSERT_TRUE(SendWaylandInput(session, "key " + std::to_string(key) + " 1"));
        EXPECT_EQ(Hex(WaitForColourAt(cap, Blue)), Hex(Blue)) << "held";
        ASSERT_TRUE(SendWaylandInput(session, "key " + std::to_string(key) + " 0"));
        EXPECT_EQ(Hex(WaitForColourAt(cap, White)), Hex(White)) << "released";
    }

    // Escape pauses as it goes down: the whole window dims. It is let go only then, so that a
    // compositor slow to pass the press on cannot hand over press and release in one frame.
    ASSERT_TRUE(SendWaylandInput(session, "key " + std::to_string(KeyEscape) + " 1"));
    EXPECT_EQ(Hex(WaitForColourAt(topRight, DimmedSky)), Hex(DimmedSky)) << "not paused";
    ASSERT_TRUE(SendWaylandInput(session, "key " + std::to_string(KeyEscape) + " 0"));

    // Closing through the compositor ends the program normally.
    ASSERT_TRUE(Swaymsg("[title=\"Velmora\"] kill"));
    ASSERT_TRUE(WaitForExit(process, WaitMs));
    EXPECT_EQ(process.exitCode, 0);
    EXPECT_NE(ReadFile(process.stdoutPath).find("Main loop terminated!\n"), std::string::npos);
}

// Without zenity and without an X server beside the compositor no box can be shown: the
// failure texts reach standard error and the program ends as after a box.
TEST_F(WaylandEndToEnd, MissingMainShaderGivesItsFailureTextOnStandardError) {
    const std::string workDir = MakeWorkDir("[game]\nDebug=1\n");
    std::filesystem::remove(workDir + "/Shaders/main.hlsl");
    process.environment.push_back("PATH=" + workDir + "/Shaders");
    ASSERT_TRUE(Start(workDir));
    ASSERT_TRUE(WaitForExit(process, WaitMs));
    EXPECT_EQ(process.exitCode, 0);
    const std::string errors = ReadFile(process.stderrPath);
    EXPECT_NE(errors.find("Error: Unable to compile shader from file.\nError code: "),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Error: Shaders initialization failed! Program will now terminate.\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(ReadFile(process.stdoutPath).find("Initializing D3D11... done\n"), std::string::npos)
        << "the failure came after the window and the device, on Wayland";
}

// A window the compositor makes fullscreen gets the output's size: the picture follows the
// window's real size, stretched whole, instead of filling a corner of it.
TEST_F(WaylandEndToEnd, PictureFillsAWindowTheCompositorResizes) {
    ASSERT_TRUE(SendWaylandInput(session, "moveto 960 540 1920 1080"));
    ASSERT_TRUE(
        Start(MakeWorkDir("[display]\nWindowWidth=1600\nWindowHeight=900\n[game]\nDebug=1\n")));
    window = WaitForSwayWindow(session, "Velmora", WaitMs);
    ASSERT_TRUE(window.found) << ReadFile(process.stderrPath);
    ASSERT_NE(WaitForLog(process, "Entering main loop...\n", WaitMs).find("Entering main loop"),
              std::string::npos);
    ASSERT_TRUE(Swaymsg("[title=\"Velmora\"] fullscreen enable"));
    window = SwayWindow{};
    window.width = OutputWidth;
    window.height = OutputHeight;
    // The keyboard panel's Space cap, where the figures for 1600x900 put it scaled by 1.2;
    // drawn in a corner, it would sit at its unscaled place and the top right would be red.
    const WindowPoint cap = CentrePixel(FindHudRect(ReadHudRects(Width, Height), "key", "Space"));
    const WindowPoint scaled{cap.column * OutputWidth / Width, cap.row * OutputHeight / Height};
    EXPECT_EQ(Hex(WaitForColourAt(scaled, White)), Hex(White)) << "the Space cap, stretched";
    EXPECT_EQ(Hex(WaitForColourAt({OutputWidth - 1, 0}, Sky)), Hex(Sky)) << "the top right";
    EXPECT_EQ(Hex(WaitForColourAt({OutputWidth - 1, OutputHeight - 1}, Sky)), Hex(Sky))
        << "the bottom right";
    ASSERT_TRUE(Swaymsg("[title=\"Velmora\"] kill"));
    ASSERT_TRUE(WaitForExit(process, WaitMs));
    EXPECT_EQ(process.exitCode, 0);
}

// The window moved, tiled, made full screen and back, or started full screen, under a pointer
// that does not move: the totals stay at 0. Only the pointer's own motion counts.
TEST_F(WaylandEndToEnd, MovingTilingAndFullScreeningTheWindowAddNoMotion) {
    struct Case {
        const char* config;
        std::vector<const char*> commands; // sway commands for the window, in turn
    };
    const std::vector<Case> cases = {
        {"[display]\nWindowWidth=800\nWindowHeight=600\n[game]\nDebug=1\n",
         {"move position 300 200", "move position 100 100", "floating disable", "floating enable",
          "fullscreen enable", "fullscreen disable"}},
        {"[display]\nFullscreen=1\n[game]\nDebug=1\n", {"fullscreen disable"}},
    };
    constexpr const char* Still = "0.000000 (X) 0.000000 (Y)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_TRUE(SendWaylandInput(session, "moveto 960 540 1920 1080"));
        process = VelmoraProcess{};
        ASSERT_TRUE(Start(MakeWorkDir(c.config)));
        ASSERT_TRUE(WaitForSwayWindow(session, "Velmora", WaitMs).found)
            << ReadFile(process.stderrPath);
        ASSERT_NE(WaitForLog(process, "Entering main loop...\n", WaitMs).find("Entering"),
                  std::string::npos);
        ASSERT_TRUE(WaitStatusLines(process, 3));
        EXPECT_EQ(LastStatusLine(ReadFile(process.stdoutPath)), Still) << "at the start";
        for (const char* command : c.commands) {
            ASSERT_TRUE(Swaymsg(std::string("[title=\"Velmora\"] ") + command)) << command;
            // The compositor has placed the window and the program has drawn frames since.
            ASSERT_TRUE(WaitForSwayWindow(session, "Velmora", WaitMs).found) << command;
            ASSERT_TRUE(WaitStatusLines(process, 5)) << command;
            EXPECT_EQ(LastStatusLine(ReadFile(process.stdoutPath)), Still) << "after " << command;
        }
        ASSERT_TRUE(SendWaylandInput(session, "move 100 50"));
        const std::string moved = "100.000000 (X) 50.000000 (Y)";
        EXPECT_EQ(LastStatusLine(WaitForLog(process, moved, WaitMs)), moved);
        ASSERT_TRUE(Swaymsg("[title=\"Velmora\"] kill"));
        ASSERT_TRUE(WaitForExit(process, WaitMs));
        EXPECT_EQ(process.exitCode, 0);
    }
}

// The share of the picture's aligned 2x2 blocks of pixels that are not of one colour, in
// thousandths: 0 for a picture whose every pixel the compositor doubled.
int MixedBlocksPerThousand(const Screenshot& shot) {
    int blocks = 0;
    int mixed = 0;
    for (int y = 0; y + 1 < shot.height; y += 2) {
        for (int x = 0; x + 1 < shot.width; x += 2) {
            const unsigned c = shot.At(x, y);
            ++blocks;
            mixed += shot.At(x + 1, y) != c || shot.At(x, y + 1) != c || shot.At(x + 1, y + 1) != c;
        }
    }
    return blocks > 0 ? mixed * 1000 / blocks : 0;
}

// On an output of scale 2 (960x540 logical units of 1920x1080 pixels) the window is its
// configured size in the output's pixels, its title bar on the screen, and its picture is
// drawn pixel for pixel: the keyboard panel's Space cap where the layout for that size puts it,
// and edges a single pixel sharp. Full screen, the picture has the output's pixels.
TEST_F(WaylandEndToEnd, OnAScaledOutputTheWindowHasItsPixelsOneToOne) {
    constexpr int Scale = 2;
    ASSERT_TRUE(Swaymsg("output HEADLESS-1 scale 2"));
    struct Case {
        const char* config;
        int width; // in the output's pixels
        int height;
    };
    const std::vector<Case> cases = {
        {"[display]\nWindowWidth=800\nWindowHeight=600\n[game]\nDebug=1\n", 800, 600},
        {"[display]\nFullscreen=1\n[game]\nDebug=1\n", OutputWidth, OutputHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        process = VelmoraProcess{};
        ASSERT_TRUE(Start(MakeWorkDir(c.config)));
        ASSERT_NE(WaitForLog(process, "Entering main loop...\n", WaitMs).find("Entering"),
                  std::string::npos)
            << ReadFile(process.stderrPath);
        ASSERT_TRUE(WaitStatusLines(process, 3));
        window = WaitForSwayWindow(session, "Velmora", WaitMs);
        ASSERT_TRUE(window.found);
        EXPECT_EQ(window.width * Scale, c.width);
        EXPECT_EQ(window.height * Scale, c.height);
        EXPECT_GE(window.frameTop, 0) << "the title bar is above the screen";
        EXPECT_LE(window.y + window.height, OutputHeight / Scale) << "the bottom is off the screen";

        const WindowPoint cap =
            CentrePixel(FindHudRect(ReadHudRects(c.width, c.height), "key", "Space"));
        Screenshot shot;
        for (const Deadline deadline = DeadlineIn(WaitMs); !Passed(deadline);) {
            shot = TakeScreenshot(session, window.x, window.y, window.width, window.height);
            if (!shot.pixels.empty() && shot.width == c.width && shot.height == c.height &&
                shot.At(cap.column, cap.row) == White) {
                break;
            }
        }
        EXPECT_EQ(shot.width, c.width);
        EXPECT_EQ(shot.height, c.height);
        if (shot.width == c.width && shot.height == c.height) {
            EXPECT_EQ(Hex(shot.At(cap.column, cap.row)), Hex(White)) << "the Space cap";
            const int mixed = MixedBlocksPerThousand(shot);
            std::cout << c.width << "x" << c.height << ": " << mixed
                      << " of each 1000 blocks of 2x2 pixels hold more than one colour\n";
            EXPECT_GE(mixed, 3) << "every pixel doubled";
        }
        ASSERT_TRUE(Swaymsg("[title=\"Velmora\"] kill"));
        ASSERT_TRUE(WaitForExit(process, WaitMs));
        EXPECT_EQ(process.exitCode, 0);
    }
}

class WaylandWithXwayland : public WaylandEndToEnd {
  protected:
    bool WithXwayland() const override { return true; }
};

// A Wayland desktop has an X server beside the compositor, and SDL would take it if left to
// choose: the window must be a Wayland client of its own (opaque, of its size, the pointer
// locked through the compositor). A user who asks for X11 with SDL_VIDEODRIVER still gets it.
TEST_F(WaylandWithXwayland, WindowIsAWaylandClientUnlessX11IsAskedFor) {
    // Only the cases' own choice reaches the program.
    unsetenv("SDL_VIDEODRIVER");
    struct Case {
        const char* driver; // SDL_VIDEODRIVER, or none
        const char* shell;  // how the window reaches the compositor
    };
    const Case cases[] = {{nullptr, "xdg_shell"}, {"x11", "xwayland"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver != nullptr ? c.driver : "no driver asked for");
        process = VelmoraProcess{};
        if (c.driver != nullptr) {
            process.environment.push_back(std::string("SDL_VIDEODRIVER=") + c.driver);
        }
        ASSERT_TRUE(Start(MakeWorkDir("[game]\nDebug=1\n")));
        ASSERT_NE(WaitForLog(process, "Entering main loop...\n", WaitMs).find("Entering main loop"),
                  std::string::npos)
            << ReadFile(process.stderrPath);
        window = WaitForSwayWindow(session, "Velmora", WaitMs);
        ASSERT_TRUE(window.found) << ReadFile(process.stderrPath);
        EXPECT_EQ(window.shell, c.shell) << SwayTree(session);
        ASSERT_TRUE(Swaymsg("[title=\"Velmora\"] kill"));
        ASSERT_TRUE(WaitForExit(process, WaitMs));
        EXPECT_EQ(process.exitCode, 0);
    }
}

// Without zenity SDL cannot show a box for a Wayland window; the failure boxes then show on
// the X server the desktop runs beside the compositor, each closed as a user would, and the
// program ends as after them.
TEST_F(WaylandWithXwayland, FailureBoxesShowThroughXwaylandWithoutZenity) {
    const std::string workDir = MakeWorkDir("[game]\nDebug=1\n");
    std::filesystem::remove(workDir + "/Shaders/main.hlsl");
    process.environment.push_back("PATH=" + workDir + "/Shaders");
    ASSERT_TRUE(Start(workDir));
    // Each box is closed through the compositor once it shows; the program then goes on to
    // the next one, and ends after the last.
    std::vector<long> boxes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    while (!ProcessEnded(process) && std::chrono::steady_clock::now() < deadline) {
        const SwayWindow box = WaitForSwayWindow(session, "Error", 200);
        if (box.found && std::find(boxes.begin(), boxes.end(), box.id) == boxes.end()) {
            boxes.push_back(box.id);
            std::string tree = SwayTree(session);
            std::erase(tree, ' ');
            EXPECT_NE(tree.find("\"shell\":\"xwayland\""), std::string::npos) << tree;
            Swaymsg("[title=\"^Error$\"] kill");
        }
    }
    ASSERT_TRUE(ProcessEnded(process)) << "the program waits on a box nobody sees";
    EXPECT_EQ(process.exitCode, 0);
    EXPECT_EQ(boxes.size(), 2u) << "the compile failure and the initialisation failure";
    const std::string errors = ReadFile(process.stderrPath);
    EXPECT_NE(errors.find("Error: Shaders initialization failed! Program will now terminate.\n"),
              std::string::npos)
        << errors;
}
} // namespace
