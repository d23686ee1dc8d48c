// The performance overlay of the real program at 1600 x 900, replayed from the kept scene
// session: its bands at their rows and columns from the bottom-right corner, the frame-rate
// bar frame by frame, the CPU graph against the samples of its frames, and the texts. The
// session's process times are rewritten so that the CPU samples follow a known pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/journal_splice.h"
#include "e2e/replay.h"
#include "e2e/test_paths.h"

namespace {
constexpr int Width = 1600;
constexpr int Height = 900;
constexpr unsigned Outline = 0x00BABA; // (0, 186, 186): the frame colour
constexpr unsigned Shade = 0x002952;   // the clear colour under 20 % black

// The frame-rate bar's row, and its track from 259 to 60 columns left of the right edge.
constexpr int BarRow = 179;
constexpr int TrackLength = 200;
// Columns of the tick marks along the track, counted from its start.
constexpr int TickColumns[] = {7, 23, 47, 78, 156};
// The CPU samples the rewritten session measures, in turn.
const std::vector<int> CpuPattern = {10, 90, 40, 70, 0, 100, 25, 60};
// The run of consecutive frames whose frame-rate bar is followed: more than a second's worth.
constexpr uint64_t BarFirst = 200;
constexpr uint64_t BarFrames = 66;

bool IsTick(int column) {
    return std::find(std::begin(TickColumns), std::end(TickColumns), column) !=
           std::end(TickColumns);
}

// The trace colour (1, 0.06, 0.6) of the CPU graph.
bool IsTrace(unsigned pixel) {
    const int r = static_cast<int>(pixel >> 16);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return r >= 254 && g >= 14 && g <= 16 && b >= 152 && b <= 154;
}

// The replays are shared by the tests: one for the states, one for the pictures.
struct Session {
    bool ready = false;
    std::string problem;
    std::string folder;
    std::vector<DumpedFrame> frames;
    uint64_t still = 0; // the last frame before the pause: the graph is followed there
    DumpedPictures pictures;
};
Session Shared;

class OverlayEndToEnd : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        XvfbServer server;
        if (!StartXvfb(server, Width, Height)) {
            Shared.problem = "Xvfb did not start";
            return;
        }
        PinTestFonts(); // inherited by the program
        Shared.folder = MakeWorkDir("", false);
        const std::string journal = Shared.folder + "/scene.vjl";
        if (!RewriteCpuSamples(SourceDirectory() + "/tests/data/scene.vjl", journal, CpuPattern)) {
            Shared.problem = "the session could not be rewritten";
        } else if (ReplayJournal(server, journal, Shared.folder + "/states", "", &Shared.problem)) {
            Shared.frames = ReadDumpedFrames(Shared.folder + "/states/frames.txt");
            for (size_t i = 1; i < Shared.frames.size(); ++i) {
                if (Shared.frames[i].state == "paused") {
                    Shared.still = Shared.frames[i - 1].frame;
                    break;
                }
            }
            const std::string list = std::to_string(Shared.still) + " " + std::to_string(BarFirst) +
                                     "-" + std::to_string(BarFirst + BarFrames - 1);
            if (Shared.still <= BarFirst + BarFrames) {
                Shared.problem = "the session is too short";
            } else if (ReplayJournal(server, journal, Shared.folder + "/pictures", list,
                                     &Shared.problem)) {
                Shared.ready = true;
            }
        }
        StopXvfb(server);
    }
    void SetUp() override { ASSERT_TRUE(Shared.ready) << Shared.problem; }

    static const DumpedPicture& Picture(uint64_t frame) {
        return CachedDumpedPicture(Shared.pictures, Shared.folder + "/pictures", frame, Width,
                                   Height);
    }
    // The colour `left` columns left of the right edge and `up` rows above the bottom edge
    // (0 and 0 is the bottom-right pixel) in a frame.
    static unsigned At(uint64_t frame, int left, int up) {
        return Picture(frame).At(Width - 1 - left, Height - 1 - up);
    }
};

TEST_F(OverlayEndToEnd, OutlinesStandAtTheirRowsAndColumnsFromTheBottomRight) {
    const uint64_t f = Shared.still;
    // One-pixel outlines are centred on whole-pixel edges; the device resolves the tie as
    // Direct3D's top-left rule does: the column left of a vertical edge and the row above a
    // horizontal one.
    struct Band {
        const char* name;
        int bottom; // rows above the bottom edge of the outline's lower and upper lines
        int top;
    };
    const Band bands[] = {
        {"frame-rate track, 174 to 184", 174, 184},
        {"CPU graph, 98 to 152", 98, 152},
        {"CPU bar, 83 to 93", 83, 93},
    };
    for (const Band& band : bands) {
        SCOPED_TRACE(band.name);
        // Along a column clear of the tick marks and the bars: the lines, one pixel wide.
        EXPECT_NE(At(f, 70, band.bottom - 1), Outline);
        EXPECT_EQ(At(f, 70, band.bottom), Outline);
        EXPECT_NE(At(f, 70, band.bottom + 1), Outline);
        EXPECT_NE(At(f, 70, band.top - 1), Outline);
        EXPECT_EQ(At(f, 70, band.top), Outline);
        EXPECT_NE(At(f, 70, band.top + 1), Outline);
        // The left and right lines, 260 and 60 columns from the right edge.
        const int middle = (band.bottom + band.top) / 2;
        EXPECT_NE(At(f, 261, middle), Outline);
        EXPECT_EQ(At(f, 260, middle), Outline);
        EXPECT_NE(At(f, 259, middle), Outline);
        EXPECT_NE(At(f, 61, middle), Outline);
        EXPECT_EQ(At(f, 60, middle), Outline);
        EXPECT_NE(At(f, 59, middle), Outline);
        // Closed corners.
        for (const int left : {260, 60}) {
            EXPECT_EQ(At(f, left, band.bottom), Outline) << left;
            EXPECT_EQ(At(f, left, band.top), Outline) << left;
        }
    }
    // The tick marks at 10, 30, 60, 100 and 200 frames cross the track.
    for (const int tick : TickColumns) {
        EXPECT_EQ(At(f, 259 - tick, BarRow), Outline) << tick;
    }
    // The track's inside right of any bar a second can hold.
    EXPECT_EQ(At(f, 70, 176), Shade);
}

TEST_F(OverlayEndToEnd, FrameRateBarGrowsByAFrameEachFrameAndStartsOverEachSecond) {
    // Frame by frame, the bar is the frames counted so far in the current second: n frames
    // reach n x 0.7843 pixels (whole pixels), coloured (255 - n, n, 0). A second's closing
    // starts the count over. A tick mark just past the bar's end reads as one more pixel.
    std::vector<int> lengths;
    std::vector<unsigned> colours;
    for (uint64_t f = BarFirst; f < BarFirst + BarFrames; ++f) {
        int length = 0;
        while (length < TrackLength) {
            const unsigned pixel = At(f, 259 - length, BarRow);
            const bool bar = (pixel & 0xFF) == 0 && (pixel >> 16) + ((pixel >> 8) & 0xFF) >= 253 &&
                             (pixel >> 16) + ((pixel >> 8) & 0xFF) <= 257;
            if (!bar && !(IsTick(length) && pixel == Outline)) {
                break;
            }
            ++length;
        }
        lengths.push_back(length);
        colours.push_back(length > 0 ? At(f, 259, BarRow) : 0u);
    }
    // Frames where a second closed: the bar is shorter than in the frame before.
    std::vector<size_t> starts = {0};
    for (size_t i = 1; i < lengths.size(); ++i) {
        if (lengths[i] < lengths[i - 1]) {
            starts.push_back(i);
        }
    }
    ASSERT_GE(starts.size(), 2u) << "no second closed in " << BarFrames << " frames";
    for (size_t s = 0; s < starts.size(); ++s) {
        const size_t first = starts[s];
        const size_t end = s + 1 < starts.size() ? starts[s + 1] : lengths.size();
        // The count the first frame of the run showed: any for the run the frames start in,
        // a fresh count after a closing.
        bool fits = false;
        for (int n0 = 0; n0 < (s == 0 ? 256 : 3) && !fits; ++n0) {
            fits = true;
            for (size_t i = first; i < end && fits; ++i) {
                const int n = n0 + static_cast<int>(i - first);
                const int length = static_cast<int>(n * 0.7843);
                fits = lengths[i] == length + (IsTick(length) ? 1 : 0) &&
                       (lengths[i] == 0 || colours[i] == (static_cast<unsigned>(255 - n) << 16 |
                                                          static_cast<unsigned>(n) << 8));
            }
        }
        std::string shown;
        for (size_t i = first; i < end; ++i) {
            shown += std::to_string(lengths[i]) + " ";
        }
        EXPECT_TRUE(fits) << "frames from " << BarFirst + first << ": bar lengths " << shown;
        if (s > 0 && s + 1 < starts.size()) {
            // VSync paced the recorded session at 60 Hz: at most 61 frames fall in a second.
            EXPECT_LE(end - first, 61u);
        }
    }
}

TEST_F(OverlayEndToEnd, CpuGraphJoinsItsLastHundredSamples) {
    const uint64_t f = Shared.still;
    // The sampler measures at most five times a second and keeps its last 100 measurements
    // after 99 zeros; the first measurement has nothing to compare with and gives 0. No two
    // measurements in a row of the rewritten session are equal, so each change of the newest
    // sample in frames.txt is one more measurement.
    std::vector<int> history(99, 0);
    for (uint64_t g = 1; g <= f; ++g) {
        const int cpu = Shared.frames[g - 1].cpu;
        if (g == 1 || cpu != Shared.frames[g - 2].cpu) {
            history.push_back(cpu);
        }
    }
    ASSERT_GE(history.size(), 99u + 30u) << "fewer than 30 measurements before the pause";
    history.erase(history.begin(), history.end() - 100);
    // Sample j stands at column 1340 + 2j x 100 / 99 and row 800 - percent / 2 (0 % 100 rows,
    // 100 % 150 rows above the bottom); the outline covers the first and last columns.
    const auto column = [](size_t j) {
        return static_cast<int>(1340.0 + 2.0 * static_cast<double>(j) * 100.0 / 99.0);
    };
    const auto row = [](int percent) { return 800.0 - percent / 2.0; };
    const DumpedPicture& picture = Picture(f);
    std::vector<int> lowest(1600, 9999); // the rows the segments through each column may light
    std::vector<int> highest(1600, -1);
    for (size_t j = 1; j < history.size(); ++j) {
        const double a = row(history[j - 1]);
        const double b = row(history[j]);
        const int top = static_cast<int>(std::floor(std::min(a, b)));
        const int bottom = static_cast<int>(std::ceil(std::max(a, b)));
        std::vector<bool> covered(static_cast<size_t>(bottom - top + 1), false);
        for (int x = column(j - 1); x <= column(j); ++x) {
            lowest[static_cast<size_t>(x)] = std::min(lowest[static_cast<size_t>(x)], top - 1);
            highest[static_cast<size_t>(x)] = std::max(highest[static_cast<size_t>(x)], bottom);
            for (int y = top; y <= bottom; ++y) {
                covered[static_cast<size_t>(y - top)] =
                    covered[static_cast<size_t>(y - top)] || IsTrace(picture.At(x, y));
            }
        }
        // The line from sample j - 1 to sample j lights every row strictly between them.
        for (int y = top + 1; y < bottom; ++y) {
            EXPECT_TRUE(covered[static_cast<size_t>(y - top)])
                << "the line from sample " << j - 1 << " (" << history[j - 1] << " %) to " << j
                << " (" << history[j] << " %) misses row " << y;
        }
    }
    // And nothing else is drawn in the trace colour inside the graph's outline.
    for (int x = column(0) + 1; x < column(99); ++x) {
        for (int y = 749; y <= 801; ++y) {
            if (IsTrace(picture.At(x, y))) {
                EXPECT_TRUE(y >= lowest[static_cast<size_t>(x)] &&
                            y <= highest[static_cast<size_t>(x)])
                    << "a trace pixel off the graph's lines at column " << x << ", row " << y;
            }
        }
    }
}

TEST_F(OverlayEndToEnd, FiveTextsStandBelowTheirTopLeftCorners) {
    const DumpedPicture& picture = Picture(Shared.still);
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
    // Pixels of white glyphs in a rectangle of the picture.
    const auto lit = [&](int x, int y, int width, int height) {
        int count = 0;
        for (int row = y; row < y + height; ++row) {
            for (int column = x; column < x + width; ++column) {
                const unsigned pixel = picture.At(column, row);
                count += (pixel >> 16) > 0x80 && ((pixel >> 8) & 0xFF) > 0x80 ? 1 : 0;
            }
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
