// The HUD panels of the real program at 1600 x 900 under its own X server: key caps and mouse
// buttons change colour with keys and buttons pressed through the X test extension.
//
// A pixel sampled as fast as the X server answers sees the presented frames' colours in order
// (presents are paced at 60 Hz with VSync=1), but the samples cannot tell where one frame
// ends and the next begins, and on a busy machine they can miss a frame. So on every press the
// colours must come in the order white, green, blue while the key is held and blue, red, white
// after its release, settling on blue and on white without further input; the one-frame
// colours (green on the press, red on the release) must be seen in at least one of three
// presses. That each lasts exactly one frame is checked frame by frame in-process by the GPU
// test of key reports.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/hud_points.h"

namespace {
constexpr int Width = 1600;
constexpr int Height = 900;
constexpr unsigned Grey = 0x666666;
constexpr unsigned White = 0xFFFFFF;
constexpr unsigned Green = 0x00FF00;
constexpr unsigned Blue = 0x0000FF;
constexpr unsigned Red = 0xFF0000;
constexpr const char* Display1600 =
    "[display]\nWindowWidth=1600\nWindowHeight=900\nWindowX=0\nWindowY=0\nVSync=1\n";

// Consecutive samples of one colour.
struct ColourRun {
    unsigned colour = 0;
    double firstMs = 0.0;
    double lastMs = 0.0;
};

std::string Describe(const std::vector<ColourRun>& runs) {
    std::ostringstream out;
    for (const ColourRun& run : runs) {
        out << std::hex << run.colour << std::dec << " " << run.firstMs << "-" << run.lastMs
            << " ms; ";
    }
    return out.str();
}

// True when the runs' colours are, in order, a subsequence of the expected ones and end on
// the last.
bool InOrder(const std::vector<ColourRun>& runs, const std::vector<unsigned>& expected) {
    size_t next = 0;
    for (const ColourRun& run : runs) {
        while (next < expected.size() && expected[next] != run.colour) {
            ++next;
        }
        if (next == expected.size()) {
            return false;
        }
    }
    return !runs.empty() && runs.back().colour == expected.back();
}

// The run of a colour, or null.
const ColourRun* RunOf(const std::vector<ColourRun>& runs, unsigned colour) {
    for (const ColourRun& run : runs) {
        if (run.colour == colour) {
            return &run;
        }
    }
    return nullptr;
}

class HudEndToEnd : public ::testing::Test {
  protected:
    void TearDown() override {
        if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        StopXvfb(server);
    }

    // Starts the program with the given extra configuration and waits until the W cap shows.
    void Start(const std::string& config) {
        ASSERT_TRUE(StartXvfb(server, Width, Height));
        ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir(Display1600 + config)));
        window = WaitForWindow(server.display, "Velmora", 30000);
        ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
        caps = KeyboardCapPoints(Width, Height);
        ASSERT_TRUE(WaitForColour(caps[CapW].centre, White, 30000)) << "the panel never showed";
    }

    void Close() {
        RequestWindowClose(server.display, window);
        ASSERT_TRUE(WaitForExit(process, 20000));
        EXPECT_EQ(process.exitCode, 0);
    }

    unsigned At(WindowPoint p) { return ReadPixel(server.display, window, p.column, p.row); }

    bool WaitForColour(WindowPoint p, unsigned colour, int timeoutMs) {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            if (At(p) == colour) {
                return true;
            }
            SleepMs(20);
        }
        return false;
    }

    // Samples a pixel as fast as the X server answers until it has shown `until` for
    // stableMs, or timeoutMs passes.
    std::vector<ColourRun> Watch(WindowPoint p, unsigned until, int stableMs, int timeoutMs) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        std::vector<ColourRun> runs;
        for (;;) {
            const unsigned colour = At(p);
            const double now =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (runs.empty() || runs.back().colour != colour) {
                runs.push_back(ColourRun{colour, now, now});
            }
            runs.back().lastMs = now;
            if ((colour == until && now - runs.back().firstMs >= stableMs) || now > timeoutMs) {
                return runs;
            }
        }
    }

    XvfbServer server;
    VelmoraProcess process;
    Window window = 0;
    std::vector<CapPoint> caps;
};

TEST_F(HudEndToEnd, DefaultBindingsShowSevenWhiteCapsAndTheRestGrey) {
    Start("");
    // One read of the whole window; the panel stands still with nothing pressed.
    const std::vector<unsigned> pixels = ReadPixels(server.display, window, 0, 0, Width, Height);
    EXPECT_TRUE(SaveWindowPicture(server.display, window, ArtifactPath("hud-default.png")));
    ASSERT_EQ(pixels.size(), size_t{Width} * Height);
    int white = 0;
    for (size_t i = 0; i < caps.size(); ++i) {
        const CapPoint& cap = caps[i];
        const unsigned colour = pixels[size_t(cap.centre.row) * Width + size_t(cap.centre.column)];
        EXPECT_EQ(colour, cap.bound ? White : Grey) << "cap " << i;
        white += cap.bound ? 1 : 0;
    }
    EXPECT_EQ(white, 7);
    for (int button = 0; button < 3; ++button) {
        EXPECT_EQ(At(MouseButtonPoint(button, Width, Height)), White) << "mouse button " << button;
    }
    // No controller: fourteen white buttons, and white knobs centred in grey wells, drawn over
    // them at the same depth, which shows depth testing is off for the controller panel.
    for (const WindowPoint& button : ControllerButtonPoints(Width, Height)) {
        EXPECT_EQ(At(button), White) << button.column << ", " << button.row;
    }
    for (int stick = 0; stick < 2; ++stick) {
        const WindowPoint well = StickWellCentre(stick, Width, Height);
        EXPECT_EQ(At(well), White) << "knob " << stick;
        EXPECT_EQ(At(WindowPoint{well.column + 12, well.row}), Grey) << "well " << stick;
        EXPECT_EQ(At(WindowPoint{well.column - 12, well.row}), Grey) << "well " << stick;
    }
    Close();
}

TEST_F(HudEndToEnd, HeldKeyShowsGreenThenBlueAndReleasedRedThenWhite) {
    Start("");
    const WindowPoint w = caps[CapW].centre;
    bool greenSeen = false;
    bool redSeen = false;
    for (int attempt = 0; attempt < 3 && !(greenSeen && redSeen); ++attempt) {
        SCOPED_TRACE("press " + std::to_string(attempt + 1));
        SendKey(server.display, "w", true);
        const std::vector<ColourRun> held = Watch(w, Blue, 300, 10000);
        EXPECT_TRUE(InOrder(held, {White, Green, Blue})) << Describe(held);
        greenSeen = greenSeen || RunOf(held, Green) != nullptr;
        SendKey(server.display, "w", false);
        const std::vector<ColourRun> released = Watch(w, White, 300, 10000);
        EXPECT_TRUE(InOrder(released, {Blue, Red, White})) << Describe(released);
        redSeen = redSeen || RunOf(released, Red) != nullptr;
    }
    EXPECT_TRUE(greenSeen) << "no frame showed the press";
    EXPECT_TRUE(redSeen) << "no frame showed the release";

    // A mouse button held shows blue on its picture, white again after its release.
    const WindowPoint left = MouseButtonPoint(0, Width, Height);
    SendKey(server.display, "w", true);
    PressPointerButton(server.display, 1, true);
    EXPECT_TRUE(WaitForColour(left, Blue, 5000)) << std::hex << At(left);
    EXPECT_TRUE(SaveWindowPicture(server.display, window, ArtifactPath("hud-w-and-left-held.png")));
    SendKey(server.display, "w", false);
    PressPointerButton(server.display, 1, false);
    EXPECT_TRUE(WaitForColour(left, White, 5000)) << std::hex << At(left);
    Close();
}

TEST_F(HudEndToEnd, ReboundJumpStillLightsTheSpaceCap) {
    // Jump on the up-arrow key (virtual key 0x26).
    Start("[controls]\nkJump=0x26\n");
    const WindowPoint space = caps[CapSpace].centre;
    const WindowPoint upArrow = caps[CapUpArrow].centre;
    SendKey(server.display, "Up", true);
    EXPECT_TRUE(WaitForColour(space, Blue, 5000)) << std::hex << At(space);
    EXPECT_EQ(At(upArrow), Grey) << "the new key's cap stays grey";
    SendKey(server.display, "Up", false);
    EXPECT_TRUE(WaitForColour(space, White, 5000)) << std::hex << At(space);
    // The space bar itself no longer drives the jump, so its cap stays white.
    SendKey(server.display, "space", true);
    SleepMs(300);
    EXPECT_EQ(At(space), White);
    SendKey(server.display, "space", false);
    Close();
}
} // namespace
