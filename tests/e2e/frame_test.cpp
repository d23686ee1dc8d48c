// The real program's frames at 1600 x 900, replayed from the kept session tests/data/scene.vjl
// (made by scripts/record-journal, kind scene): the scene where the starting camera and the
// body positions put it, the turning marker, and Escape's pause under the dimming sheet. Each
// probe looks at one numbered frame, read back from the device before it was presented. The
// kept tour (tests/data/tour.vjl) shows the pause holding bodies that were in motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/replay.h"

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

// The frames around the session's one pause: the last one running before it, the first
// paused and the first running again.
struct PauseFrames {
    uint64_t lastRunning = 0;
    uint64_t firstPaused = 0;
    uint64_t resumed = 0;
    uint64_t last = 0;
};

bool FindPause(const std::vector<DumpedFrame>& frames, PauseFrames& pause) {
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i - 1].state == "running" && frames[i].state == "paused" &&
            pause.firstPaused == 0) {
            pause.lastRunning = frames[i - 1].frame;
            pause.firstPaused = frames[i].frame;
        } else if (frames[i - 1].state == "paused" && frames[i].state == "running" &&
                   pause.firstPaused != 0 && pause.resumed == 0) {
            pause.resumed = frames[i].frame;
        }
    }
    pause.last = frames.empty() ? 0 : frames.back().frame;
    return pause.firstPaused != 0 && pause.resumed != 0;
}

class FrameEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartXvfb(server, Width, Height));
        journal = SourceDirectory() + "/tests/data/scene.vjl";
        folder = MakeWorkDir("", false);
    }
    void TearDown() override { StopXvfb(server); }

    // The colour of a pixel of a numbered frame's picture.
    unsigned Pixel(uint64_t frame, WindowPoint point) {
        return Picture(frame).At(point.x, point.y);
    }
    const DumpedPicture& Picture(uint64_t frame) {
        return CachedDumpedPicture(pictures, folder + "/pictures", frame, Width, Height);
    }
    // The pixels of a rectangle (top left included, bottom right not) of a frame.
    std::vector<unsigned> Region(uint64_t frame, WindowPoint topLeft, WindowPoint bottomRight) {
        std::vector<unsigned> pixels;
        for (int y = topLeft.y; y < bottomRight.y; ++y) {
            for (int x = topLeft.x; x < bottomRight.x; ++x) {
                pixels.push_back(Picture(frame).At(x, y));
            }
        }
        return pixels;
    }

    XvfbServer server;
    std::string journal;
    std::string folder;
    DumpedPictures pictures;
};

TEST_F(FrameEndToEnd, SceneMarkerAndPause) {
    // The first replay finds the pause; the second saves the frames around it.
    std::string problem;
    ASSERT_TRUE(ReplayJournal(server, journal, folder + "/states", "", &problem)) << problem;
    const std::vector<DumpedFrame> frames = ReadDumpedFrames(folder + "/states/frames.txt");
    PauseFrames pause;
    ASSERT_TRUE(FindPause(frames, pause)) << "the session holds no pause and resume";
    ASSERT_GT(pause.lastRunning, 60u);
    ASSERT_GT(pause.last, pause.resumed + 60);
    ASSERT_GT(pause.resumed, pause.firstPaused + 20);
    const auto state = [&](uint64_t frame) -> const DumpedFrame& { return frames[frame - 1]; };
    // The player glides to (0, s, -3) and lands, the cubes fall from up to 80 m onto the
    // turning marker and tumble off it: by the pause the bodies stand still (the player may
    // creep by micrometres).
    const DumpedFrame& settled = state(pause.lastRunning);
    for (uint64_t f = pause.lastRunning - 30; f < pause.lastRunning; ++f) {
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_NEAR(state(f).player[axis], settled.player[axis], 1e-4)
                << "the player moved at " << f;
        }
        for (int i = 0; i < 9; ++i) {
            ASSERT_NEAR(state(f).cubes[i], settled.cubes[i], 1e-4) << "a cube moved at " << f;
        }
    }

    const uint64_t before = pause.lastRunning;
    const uint64_t paused = pause.firstPaused + 2;
    // The session moves the mouse a second after the pause, which the readouts show.
    const uint64_t pausedLater = pause.firstPaused + 20;
    const uint64_t after = pause.resumed + 30;
    char list[256];
    std::snprintf(
        list, sizeof list, "%llu %llu %llu %llu %llu %llu %llu %llu %llu",
        static_cast<unsigned long long>(before - 20), static_cast<unsigned long long>(before - 10),
        static_cast<unsigned long long>(before), static_cast<unsigned long long>(paused),
        static_cast<unsigned long long>(pausedLater), static_cast<unsigned long long>(after),
        static_cast<unsigned long long>(after + 10), static_cast<unsigned long long>(after + 20),
        static_cast<unsigned long long>(pause.last));
    ASSERT_TRUE(ReplayJournal(server, journal, folder + "/pictures", list, &problem)) << problem;
    EXPECT_EQ(ReadFile(folder + "/pictures/frames.txt"), ReadFile(folder + "/states/frames.txt"))
        << "the two replays drew different frames";

    // The player's centre: 1 above the steering point, 0.35 below the eye whatever s is.
    const WindowPoint player = Project(0.0, 1.0 - EyeAboveSteering, -3.0 - EyeZ);
    // Beside it, at its centre's height: the player (0.3 wide, 2.928 ahead of the eye) ends
    // at column 858, where a cube (0.6 wide) at its place would reach column 924; the cubes
    // have landed on the other side.
    const WindowPoint besidePlayer = Project(0.22, 1.0 - EyeAboveSteering, -3.0 - EyeZ);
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
        {"beside the player", besidePlayer, Background},
        {"wall", wall, White},
        {"beyond the wall's end", beyondWall, Background},
        {"empty ground", empty, Background},
        {"sky", sky, Background},
    };
    for (const uint64_t frame : {before, after}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        for (const auto& probe : probes) {
            EXPECT_EQ(Hex(Pixel(frame, probe.at)), Hex(probe.colour))
                << probe.what << " at " << probe.at.x << ", " << probe.at.y;
        }
    }

    // The marker (half-extent 0.15 at (0, 0.5, 0)) shows above the player's top: from the
    // eye's height down to the player's top edge, within its diagonal's half-width.
    const double markerDistance = 0.0 - EyeZ - 0.15;
    const WindowPoint markerLeft = Project(-0.22, 0.65 - EyeY + 0.02, markerDistance);
    const WindowPoint playerTop = Project(0.22, 1.3 - EyeAboveSteering, -3.0 - 0.15 - EyeZ);
    const WindowPoint markerRight{Project(0.22, 0.0, markerDistance).x, playerTop.y};
    ASSERT_LT(markerLeft.y, markerRight.y);
    // A quarter turn a second changes the silhouette of a square box from frame to frame
    // ten frames apart, while running and again after the pause.
    for (const uint64_t last : {before, after + 20}) {
        const std::vector<unsigned> a = Region(last - 20, markerLeft, markerRight);
        const std::vector<unsigned> b = Region(last - 10, markerLeft, markerRight);
        const std::vector<unsigned> c = Region(last, markerLeft, markerRight);
        EXPECT_TRUE(a != b && b != c) << "the marker stood still in the frames up to " << last;
    }

    // Black at a quarter opacity over (0, 51, 102): three quarters of each channel.
    const unsigned dimmed = Pixel(paused, sky);
    EXPECT_TRUE(Near(dimmed, 0x00264C))
        << Hex(dimmed) << " is not three quarters of the background";
    // All but the performance overlay's corner, whose figures go on changing while paused.
    const auto stillPart = [&](uint64_t frame) {
        std::vector<unsigned> part = Region(frame, {0, 0}, {Width - 260, Height});
        const std::vector<unsigned> aboveOverlay =
            Region(frame, {Width - 260, 0}, {Width, Height - 200});
        part.insert(part.end(), aboveOverlay.begin(), aboveOverlay.end());
        return part;
    };
    EXPECT_TRUE(stillPart(paused) == stillPart(pausedLater)) << "the picture moved while paused";
    for (uint64_t f = pause.firstPaused; f < pause.resumed; ++f) {
        EXPECT_EQ(state(f).yaw, settled.yaw) << "frame " << f;
        EXPECT_NEAR(state(f).player[2], settled.player[2], 1e-4) << "frame " << f;
    }
    // Mouse motion while paused is rolled over every frame: it does not turn the view after
    // the pause (the session moved the mouse 300 pixels to the side meanwhile).
    EXPECT_EQ(state(pause.last).yaw, settled.yaw) << "the view turned after the pause";
    EXPECT_EQ(Hex(Pixel(pause.last, sky)), Hex(Background));
}

// The kept tour (tests/data/tour.vjl, 640 x 480) pauses while the player falls from its jump:
// from one paused frame to the next no body moves, although they moved up to the pause and
// move on after it. (The first paused frame still steps: Escape takes effect after it.)
TEST_F(FrameEndToEnd, TourBodiesStandStillBetweenPausedFrames) {
    std::string problem;
    ASSERT_TRUE(ReplayJournal(server, SourceDirectory() + "/tests/data/tour.vjl", folder + "/tour",
                              "", &problem))
        << problem;
    const std::vector<DumpedFrame> frames = ReadDumpedFrames(folder + "/tour/frames.txt");
    PauseFrames pause;
    ASSERT_TRUE(FindPause(frames, pause)) << "the tour holds no pause and resume";
    ASSERT_GT(pause.resumed, pause.firstPaused + 20);
    ASSERT_GT(pause.last, pause.resumed + 5);
    // The largest change of a coordinate of the player or a cube since the frame before.
    const auto motion = [&](uint64_t frame) {
        const DumpedFrame& now = frames[frame - 1];
        const DumpedFrame& before = frames[frame - 2];
        double largest = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            largest = std::max(largest, std::fabs(now.player[axis] - before.player[axis]));
        }
        for (int i = 0; i < 9; ++i) {
            largest = std::max(largest, std::fabs(now.cubes[i] - before.cubes[i]));
        }
        return largest;
    };
    EXPECT_GT(motion(pause.lastRunning), 1e-3) << "the bodies stood still before the pause";
    double after = 0.0;
    for (uint64_t f = pause.resumed + 1; f <= pause.resumed + 5; ++f) {
        after = std::max(after, motion(f));
    }
    EXPECT_GT(after, 1e-3) << "the bodies stood still after the pause";
    uint64_t moved = 0;
    double largest = 0.0;
    for (uint64_t f = pause.firstPaused + 1; f < pause.resumed; ++f) {
        if (motion(f) != 0.0 && moved == 0) {
            moved = f;
        }
        largest = std::max(largest, motion(f));
    }
    EXPECT_EQ(moved, 0u) << "bodies moved while paused, first in frame " << moved << ", by up to "
                         << largest;
}
} // namespace
