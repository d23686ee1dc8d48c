// The performance overlay of the real program at 1600 x 900 with VSync on: its bands at their
// rows and columns from the bottom-right corner, and the frame-rate bar over several seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/test_paths.h"

namespace {
constexpr int Width = 1600;
constexpr int Height = 900;
constexpr unsigned Outline = 0x00BABA; // (0, 186, 186): the frame colour
constexpr unsigned Shade = 0x002952;   // the clear colour under 20 % black
constexpr const char* Config = "[display]\nWindowWidth=1600\nWindowHeight=900\nVSync=1\n";

// The frame-rate bar's row, and its track from 259 to 60 columns left of the right edge.
constexpr int BarRow = 179;
constexpr int TrackLength = 200;
// Columns of the tick marks along the track, counted from its start.
constexpr int TickColumns[] = {7, 23, 47, 78, 156};

// The bar's colours run from red to green: no blue, red and green adding up to 255.
bool IsBar(unsigned pixel) {
    const int red = static_cast<int>(pixel >> 16);
    const int green = static_cast<int>((pixel >> 8) & 0xFF);
    return (pixel & 0xFF) == 0 && red + green >= 253 && red + green <= 257;
}

bool IsTick(int column) {
    for (const int tick : TickColumns) {
        if (tick == column) {
            return true;
        }
    }
    return false;
}

class OverlayEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartXvfb(server, Width, Height));
        PinTestFonts(); // inherited by the program
        ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir(Config)));
        window = WaitForWindow(server.display, "Velmora", 30000);
        ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
        // The overlay is up once the frame-rate track's outline shows.
        for (int waited = 0; waited < 30000 && At(150, 183) != Outline; waited += 50) {
            SleepMs(50);
        }
        ASSERT_EQ(At(150, 183), Outline) << "no overlay";
    }

    void TearDown() override {
        if (window != 0 && process.pid > 0) {
            RequestWindowClose(server.display, window);
            EXPECT_TRUE(WaitForExit(process, 20000));
            EXPECT_EQ(process.exitCode, 0);
        } else if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        StopXvfb(server);
    }

    // The colour `left` columns left of the right edge and `up` rows above the bottom edge
    // (0 and 0 is the bottom-right pixel).
    unsigned At(int left, int up) const {
        return ReadPixel(server.display, window, Width - 1 - left, Height - 1 - up);
    }

    // The frame-rate track's pixels along the bar's row, from the track's start.
    std::vector<unsigned> TrackRow() const {
        std::vector<unsigned> row =
            ReadPixels(server.display, window, Width - 260, Height - 1 - BarRow, TrackLength, 1);
        row.resize(TrackLength, 0xFFFFFFFFu);
        return row;
    }

    XvfbServer server;
    VelmoraProcess process;
    Window window = 0;
};

TEST_F(OverlayEndToEnd, OutlinesStandAtTheirRowsAndColumnsFromTheBottomRight) {
    // One-pixel outlines are centred on whole-pixel edges; the device resolves the tie to
    // the column left of a vertical edge and the row below a horizontal one.
    struct Band {
        const char* name;
        int bottom; // rows above the bottom edge of the outline's lower and upper lines
        int top;
    };
    const Band bands[] = {
        {"frame-rate track, 174 to 184", 173, 183},
        {"CPU graph, 98 to 152", 97, 151},
        {"CPU bar, 83 to 93", 82, 92},
    };
    for (const Band& band : bands) {
        SCOPED_TRACE(band.name);
        // Along a column clear of the tick marks: the lines, one pixel wide. Outside them the
        // scene may show through.
        EXPECT_NE(At(150, band.bottom - 1), Outline);
        EXPECT_EQ(At(150, band.bottom), Outline);
        EXPECT_NE(At(150, band.bottom + 1), Outline);
        EXPECT_NE(At(150, band.top - 1), Outline);
        EXPECT_EQ(At(150, band.top), Outline);
        EXPECT_NE(At(150, band.top + 1), Outline);
        // The left and right lines, 260 and 60 columns from the right edge.
        const int middle = (band.bottom + band.top) / 2;
        EXPECT_NE(At(261, middle), Outline);
        EXPECT_EQ(At(260, middle), Outline);
        EXPECT_NE(At(259, middle), Outline);
        EXPECT_NE(At(61, middle), Outline);
        EXPECT_EQ(At(60, middle), Outline);
        EXPECT_NE(At(59, middle), Outline);
        // Closed corners.
        for (const int left : {260, 60}) {
            EXPECT_EQ(At(left, band.bottom), Outline) << left;
            EXPECT_EQ(At(left, band.top), Outline) << left;
        }
    }
    // The tick marks at 10, 30, 60, 100 and 200 frames cross the track.
    for (const int tick : TickColumns) {
        EXPECT_EQ(At(259 - tick, BarRow), Outline) << tick;
    }
    // The graph's background, below its 0 % line, and the track's inside right of any bar
    // a second can hold.
    EXPECT_EQ(At(150, 98), Shade);
    EXPECT_EQ(At(70, 176), Shade);
}

TEST_F(OverlayEndToEnd, FrameRateBarGrowsDuringEachSecondAndNeverPassesSixtyOneFrames) {
    // Xvfb paces nothing; the device waits for a 60 Hz beat of its own at each present, so
    // at most about 61 frames fall in a one-second window: 47.8 pixels, and with the tick of
    // 60 frames drawn over column 47, column 48 must stay shade. A loaded machine may miss
    // beats, which shortens the bar but never lengthens it.
    struct Sample {
        double seconds;
        int length; // up to the first pixel of neither bar nor tick; a tick after the end counts
    };
    std::vector<Sample> samples;
    const auto start = std::chrono::steady_clock::now();
    int passedBound = 0;
    for (;;) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > 4.0) {
            break;
        }
        const std::vector<unsigned> row = TrackRow();
        int length = 0;
        while (length < TrackLength &&
               (IsBar(row[static_cast<size_t>(length)]) ||
                (IsTick(length) && row[static_cast<size_t>(length)] == Outline))) {
            ++length;
        }
        samples.push_back(Sample{seconds, length});
        passedBound += IsBar(row[48]) ? 1 : 0;
        SleepMs(40);
    }
    ASSERT_GT(samples.size(), 40u);
    EXPECT_EQ(passedBound, 0) << "the bar passed 61 frames' length in a second";

    // A drop is a window that closed; in between, the bar only grows.
    std::vector<size_t> drops;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].length < samples[i - 1].length) {
            drops.push_back(i);
        }
    }
    ASSERT_GE(drops.size(), 3u) << "fewer windows closed than seconds passed";
    EXPECT_LE(drops.size(), 5u);
    for (size_t d = 1; d < drops.size(); ++d) {
        // A whole second between two closings: it starts short and grows.
        const Sample& first = samples[drops[d - 1]];
        const Sample& last = samples[drops[d] - 1];
        SCOPED_TRACE(first.seconds);
        EXPECT_NEAR(samples[drops[d]].seconds - first.seconds, 1.0, 0.25);
        // How far it grows depends on the frames the machine managed in that second.
        EXPECT_LE(first.length, 8);
        EXPECT_GE(last.length, first.length + 5);
        std::printf("a second from %.2f s: the bar grew from %d to %d pixels\n", first.seconds,
                    first.length, last.length);
    }
}
TEST_F(OverlayEndToEnd, FiveTextsStandBelowTheirTopLeftCorners) {
    EXPECT_TRUE(SaveWindowPicture(server.display, window, ArtifactPath("overlay.png")));
    struct Text {
        const char* name;
        int left; // the text's top-left corner: pixels left of the right edge, above the bottom
        int above;
        int columns; // how far the shortest text of its kind reaches
        bool alone;  // no other text in the rows just above or below
    };
    const Text texts[] = {
        {"FPS", 260, 200, 70, true},       {"Max", 125, 200, 50, true},
        {"CPU usage", 260, 78, 80, false}, {"RAM usage", 260, 64, 90, false},
        {"Alloc.", 260, 50, 90, false},
    };
    // Pixels of white glyphs in a rectangle of the window.
    const auto lit = [this](int x, int y, int width, int height) {
        int count = 0;
        for (const unsigned pixel : ReadPixels(server.display, window, x, y, width, height)) {
            count += (pixel >> 16) > 0x80 && ((pixel >> 8) & 0xFF) > 0x80 ? 1 : 0;
        }
        return count;
    };
    for (const Text& text : texts) {
        SCOPED_TRACE(text.name);
        const int x = Width - text.left;
        const int y = Height - text.above;
        EXPECT_GT(lit(x, y, text.columns, 14), 40);
        EXPECT_EQ(lit(x - 8, y, 7, 14), 0) << "nothing left of the corner";
        if (text.alone) {
            EXPECT_EQ(lit(x, y - 6, text.columns, 6), 0) << "nothing above the corner";
        }
    }
    // The three lower texts stand 14 rows apart, the last above the window's bottom 50 rows.
    EXPECT_EQ(lit(Width - 260, Height - 36, 90, 36), 0);
}
} // namespace
