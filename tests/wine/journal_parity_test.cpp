// The same journal replayed by the Linux build and by the Windows build under Wine: the
// same frames with the same button states, pause transitions and simulation, and the
// Windows build, recording its replay, writes the journal it read byte for byte. A session
// the Windows build records with its frame dump running dumps what its replay dumps. Frames
// saved by both (running with keys and the mouse button held, paused under the dimming
// sheet, the last) hold the same pixels outside the text, which FreeType and GDI draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The program's own headers before X11's, which define Status as a macro.
#include "graphics/frame.h"
#include "graphics/overlay_figures.h"

#include "e2e/e2e_harness.h"
#include "e2e/replay.h"

namespace {
constexpr int ReplayTimeoutMs = 600000;

// Frames of the tour: cubes falling; W, left Shift and Space held; the left mouse button held
// while looking; paused; the last.
constexpr uint64_t ComparedFrames[] = {100, 2300, 3700, 4300, 4703};
constexpr const char* DumpedFrames = "100 2300 3700 4300 4703";

// Where text is drawn: each line's anchor (its top-left corner, as the program passes it to
// the font wrapper) and its width in character cells of Courier at 10 pixels. The mask around
// a line is its cells plus the margin either rasteriser's ink may reach past them.
struct TextLine {
    float x = 0.0f;
    float y = 0.0f;
    int cells = 0;
};
constexpr int CellWidth = 6;   // Courier's advance at 10 pixels
constexpr int LineHeight = 10; // one em
constexpr int InkMargin = 2;

std::vector<TextLine> TextLines(int width, int height) {
    std::vector<TextLine> lines;
    const OverlayFigures figures{};
    wchar_t text[TextBufferCapacity] = {};
    // The overlay's five lines, at most "Alloc.: 9999.999 MB".
    for (int i = 0; i < OverlayTextCount; ++i) {
        const TextPosition at =
            FormatOverlayText(static_cast<OverlayText>(i), figures, width, height, text);
        lines.push_back({at.x, at.y, 19});
    }
    // The mouse's two motion readouts ("%.3f" of the totals), where the frame draws them.
    lines.push_back({ReadoutPosition(width, 260), ReadoutPosition(height, -180), 10});
    lines.push_back({ReadoutPosition(width, 320), ReadoutPosition(height, -150), 10});
    return lines;
}

bool InText(const std::vector<TextLine>& lines, int x, int y) {
    return std::any_of(lines.begin(), lines.end(), [&](const TextLine& line) {
        const int left = static_cast<int>(line.x) - InkMargin;
        const int top = static_cast<int>(line.y) - InkMargin;
        return x >= left && x < left + line.cells * CellWidth + 2 * InkMargin && y >= top &&
               y < top + LineHeight + 2 * InkMargin;
    });
}

std::vector<std::vector<std::string>> ReadFrames(const std::string& path) {
    std::vector<std::vector<std::string>> frames;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string field; words >> field;) {
            fields.push_back(field);
        }
        frames.push_back(fields);
    }
    return frames;
}

class JournalParity : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(StartXvfb(server)) << "Xvfb did not start"; }
    void TearDown() override {
        if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        StopXvfb(server);
    }
    // Replays the kept tour journal with the program the environment names; returns the
    // dump folder.
    std::string Replay(const std::string& record) {
        const std::string folder = MakeWorkDir("");
        setenv("VELMORA_REPLAY", (SourceDirectory() + "/tests/data/tour.vjl").c_str(), 1);
        setenv("VELMORA_DUMP", (folder + "/dump").c_str(), 1);
        setenv("VELMORA_DUMP_FRAMES", DumpedFrames, 1);
        if (!record.empty()) {
            setenv("VELMORA_RECORD", record.c_str(), 1);
        }
        EXPECT_TRUE(StartVelmora(process, &server, folder));
        unsetenv("VELMORA_REPLAY");
        unsetenv("VELMORA_DUMP");
        unsetenv("VELMORA_DUMP_FRAMES");
        unsetenv("VELMORA_RECORD");
        EXPECT_TRUE(WaitForExit(process, ReplayTimeoutMs)) << "the replay did not end";
        EXPECT_EQ(process.exitCode, 0) << ReadFile(process.stderrPath);
        return folder + "/dump";
    }

    XvfbServer server;
    VelmoraProcess process;
};

TEST_F(JournalParity, BothBuildsReplayTheTourToTheSameStates) {
    const std::string windowsBinary = std::getenv("VELMORA_BINARY");
    const std::string launcher = std::getenv("VELMORA_LAUNCHER");
    const std::string again = MakeWorkDir("", false) + "/again.vjl";
    const std::string windows = Replay(again);
    EXPECT_TRUE(ReadFile(again) == ReadFile(SourceDirectory() + "/tests/data/tour.vjl"))
        << "the Windows build recorded another journal than it replayed";

    setenv("VELMORA_BINARY", VELMORA_LINUX_BINARY, 1);
    unsetenv("VELMORA_LAUNCHER");
    const std::string native = Replay("");
    setenv("VELMORA_BINARY", windowsBinary.c_str(), 1);
    setenv("VELMORA_LAUNCHER", launcher.c_str(), 1);

    const auto windowsFrames = ReadFrames(windows + "/frames.txt");
    const auto linuxFrames = ReadFrames(native + "/frames.txt");
    ASSERT_EQ(windowsFrames.size(), linuxFrames.size());
    ASSERT_GT(linuxFrames.size(), 100u);
    int pauses = 0;
    for (size_t i = 0; i < linuxFrames.size(); ++i) {
        const auto& w = windowsFrames[i];
        const auto& l = linuxFrames[i];
        ASSERT_EQ(w.size(), 19u);
        ASSERT_EQ(l.size(), 19u);
        SCOPED_TRACE("frame " + l[0]);
        ASSERT_EQ(w[0], l[0]);
        ASSERT_EQ(w[7], l[7]) << "game state";
        ASSERT_EQ(w[8], l[8]) << "button states";
        ASSERT_EQ(w[18], l[18]) << "CPU sample";
        // Player, yaw, pitch, then the three cubes.
        for (const size_t field : {2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
            ASSERT_NEAR(std::stod(w[field]), std::stod(l[field]), 1e-4) << "field " << field;
        }
        if (i > 0 && l[7] == "paused" && linuxFrames[i - 1][7] == "running") {
            ++pauses;
        }
    }
    EXPECT_EQ(pauses, 1);

    // The pictures: every pixel outside the text's lines alike but for a few on sloped edges
    // (the 3-D scene's, the CPU graph's lines), up to five a frame, where the two builds'
    // vertices do not snap to the same sub-pixel. Ties broken on the other side, as before
    // Direct3D's rule was followed, made over 2600 a frame.
    constexpr size_t SlopedEdgePixels = 16;
    for (const uint64_t frame : ComparedFrames) {
        SCOPED_TRACE("picture of frame " + std::to_string(frame));
        DumpedPicture w;
        DumpedPicture l;
        ASSERT_TRUE(ReadDumpedPicture(DumpedPicturePath(windows, frame), w));
        ASSERT_TRUE(ReadDumpedPicture(DumpedPicturePath(native, frame), l));
        ASSERT_EQ(w.width, l.width);
        ASSERT_EQ(w.height, l.height);
        const std::vector<TextLine> lines = TextLines(l.width, l.height);
        size_t inText = 0;
        size_t outside = 0;
        std::string first;
        for (int y = 0; y < l.height; ++y) {
            for (int x = 0; x < l.width; ++x) {
                if (w.At(x, y) == l.At(x, y)) {
                    continue;
                }
                if (InText(lines, x, y)) {
                    ++inText;
                    continue;
                }
                ++outside;
                if (first.empty()) {
                    char text[96];
                    std::snprintf(text, sizeof text,
                                  "first at (%d, %d): %06X on Windows, %06X here", x, y, w.At(x, y),
                                  l.At(x, y));
                    first = text;
                }
            }
        }
        std::printf("frame %llu: %zu pixels differ outside the text, %zu inside\n",
                    static_cast<unsigned long long>(frame), outside, inText);
        EXPECT_LE(outside, SlopedEdgePixels) << first;
    }
}
// The Windows build's recorded run, the frame dump running, writes the frames.txt its replay
// writes, line for line, and the same pictures.
TEST_F(JournalParity, TheWindowsBuildsRecordedRunDumpsTheFramesItsReplayDumps) {
    Display* display = server.display;
    const auto script = [display](VelmoraProcess& recording, Window) {
        const auto key = [&](const char* keysym, bool press, size_t lines) {
            SendKey(display, keysym, press);
            ASSERT_TRUE(WaitStatusLines(recording, lines)) << "the program stopped";
        };
        key("w", true, 4);
        key("d", true, 2);
        key("w", false, 0);
        key("d", false, 2);
        key("space", true, 1);
        key("space", false, 2);
        PressPointerButton(display, 1, true);
        for (int step = 0; step < 6; ++step) {
            MovePointerBy(display, -20, 6);
            ASSERT_TRUE(WaitStatusLines(recording, 1)) << "the program stopped";
        }
        PressPointerButton(display, 1, false);
        key("Escape", true, 1);
        key("Escape", false, 3);
    };
    std::string problem;
    EXPECT_TRUE(RecordedRunDumpsItsReplay(
        server, "[display]\nWindowWidth=640\nWindowHeight=480\n[game]\nDebug=1\n",
        MakeWorkDir("", false), script, "30 last", &problem))
        << problem;
}
} // namespace
