// The performance overlay's figures: bar colours and ends, graph points, the five texts and
// the memory figures with a memory query whose result the test sets.
#include <gtest/gtest.h>

#include <string>

#include "graphics/fonts.h"
#include "graphics/hardware_enumeration.h"
#include "graphics/overlay_figures.h"
#include "services/frame_clock.h"
#include "unit/fakes/fakes.h"

namespace {
// The bottom-right corner of a 1600 x 900 window in screen space.
constexpr float AnchorX = 800.0f;
constexpr float AnchorY = -450.0f;

// EXPECT_FLOAT_EQ allows a few units in the last place, so colours written as n / 255.0f need not
// match bit for bit.
void ExpectColor(Float4 actual, Float4 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

TEST(OverlayFigures, FrameRateBarRunsRedToGreenToBlueAndStopsAt256Frames) {
    struct Case {
        int32_t frames;
        Float4 color;
        float end; // the track starts at 540
    };
    // Up to 255 frames red falls and green rises by one 255th per frame (61 frames give 194/255
    // red and 61/255 green). Past that, green falls and blue rises the same way, so 300 frames
    // give 210/255 green and 45/255 blue, and 510 give pure blue. The end is 540 plus about
    // 200/255 of a pixel per frame, truncated: 61 frames end at 587. 255 frames end at 739, and
    // from 256 on the end stays at 740.
    const Case cases[] = {
        {0, {1.0f, 0.0f, 0.0f, 1.0f}, 540.0f}, // no visible bar
        {1, {254.0f / 255.0f, 1.0f / 255.0f, 0.0f, 1.0f}, 540.0f},
        {61, {194.0f / 255.0f, 61.0f / 255.0f, 0.0f, 1.0f}, 587.0f}, // 47.84 pixels
        {128, {127.0f / 255.0f, 128.0f / 255.0f, 0.0f, 1.0f}, 640.0f},
        {255, {0.0f, 1.0f, 0.0f, 1.0f}, 739.0f},
        {256, {0.0f, 254.0f / 255.0f, 1.0f / 255.0f, 1.0f}, 740.0f},
        {300, {0.0f, 210.0f / 255.0f, 45.0f / 255.0f, 1.0f}, 740.0f},
        {510, {0.0f, 0.0f, 1.0f, 1.0f}, 740.0f},
    };
    for (const Case& c : cases) {
        // Labels each failure with its frame count, since every case shares the same expectations.
        SCOPED_TRACE(c.frames);
        const FrameRateBar bar = FrameRateBarFor(c.frames, AnchorX);
        ExpectColor(bar.color, c.color);
        EXPECT_EQ(bar.end, c.end);
    }
    // The end is truncated toward zero: half a pixel of track start is dropped too.
    EXPECT_EQ(FrameRateBarFor(0, 800.5f).end, 540.0f);
}

TEST(OverlayFigures, CpuBarIsTwoPixelsAtZeroAndAlmostNothingBeforeTheFirstMeasurement) {
    struct Case {
        int16_t cpu;
        float length; // from the track's start at 540
    };
    // The length is 2 pixels plus 1.945 per percent: 50 gives 2 + 97.25 = 99.25. The -1 reading
    // taken before any measurement gives 2 - 1.945 = 0.055.
    const Case cases[] = {{-1, 0.055f}, {0, 2.0f}, {50, 99.25f}, {100, 196.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpu);
        // A tolerance is needed because these lengths are fractions, not whole pixels.
        EXPECT_NEAR(CpuBarEnd(c.cpu, AnchorX) - 540.0f, c.length, 1e-4f);
    }
}

TEST(OverlayFigures, GraphSpans200PixelsWithTheNewestSampleOnTheRight) {
    struct Case {
        size_t j;
        int16_t sample;
        float x;
        float y;
    };
    // 0 % lies 100 pixels above the anchor, 100 % 150 above it.
    const Case cases[] = {
        {0, 0, 540.0f, -350.0f},
        {1, 100, 540.0f + 200.0f / 99.0f, -300.0f},
        {50, 37, 540.0f + 100.0f * 100.0f / 99.0f, -331.5f},
        {99, 3, 740.0f, -348.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.j);
        // With 100 passed as the third argument, x steps by 200 / 99 per index, so index 99 lands
        // exactly on 740. Y rises half a pixel per sample unit above the 0 % line: a sample of 37
        // gives -350 + 18.5.
        const Float3 point = CpuGraphPoint(c.j, c.sample, 100, AnchorX, AnchorY);
        EXPECT_FLOAT_EQ(point.x, c.x);
        EXPECT_FLOAT_EQ(point.y, c.y);
        EXPECT_EQ(point.z, 0.0f);
    }
}

TEST(OverlayFigures, FiveTextsInTheirFormatsAndPlacesFromTheBottomRight) {
    struct Case {
        const char* name;
        OverlayFigures figures;
        const wchar_t* texts[OverlayTextCount];
    };
    // The figures appear in the order of the texts they feed. FPS, the maximum and RAM are rounded
    // to two decimals (59.876 becomes 59.88), the allocation to three, and the CPU is a whole
    // number. Negative values, such as -1 before a first measurement, are printed as they are.
    const Case cases[] = {
        {"first frame",
         {0.0f, 1, -1.0f, -1, 0.0, 0.0},
         {L"FPS: 0.00 (1)", L"Max: -1.00", L"CPU usage: -1%", L"RAM usage: 0.00%",
          L"Alloc.: 0.000 MB"}},
        {"running",
         {59.876f, 42, 61.5f, 37, 1.23456, 123.4567891},
         {L"FPS: 59.88 (42)", L"Max: 61.50", L"CPU usage: 37%", L"RAM usage: 1.23%",
          L"Alloc.: 123.457 MB"}},
        {"a window just closed, a stall before it",
         {-0.25f, 0, 812.126f, 100, 100.0, 24000.0},
         {L"FPS: -0.25 (0)", L"Max: 812.13", L"CPU usage: 100%", L"RAM usage: 100.00%",
          L"Alloc.: 24000.000 MB"}},
    };
    // Each place is the 1600 x 900 size less a fixed offset. X is 1600 - 260 for all but the
    // maximum, which is at 1600 - 125. Y is 900 - 200 for the two frame-rate texts and 900 - 78,
    // 64 and 50 for the three usage lines, which sit 14 apart.
    const TextPosition places[OverlayTextCount] = {{1340.0f, 700.0f},
                                                   {1475.0f, 700.0f},
                                                   {1340.0f, 822.0f},
                                                   {1340.0f, 836.0f},
                                                   {1340.0f, 850.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < OverlayTextCount; ++i) {
            wchar_t text[TextBufferCapacity];
            // The cast relies on OverlayText's values running from 0 in the same order as the
            // texts and places arrays.
            const TextPosition at =
                FormatOverlayText(static_cast<OverlayText>(i), c.figures, 1600, 900, text);
            EXPECT_EQ(std::wstring(text), c.texts[i]);
            EXPECT_EQ(at.x, places[i].x);
            EXPECT_EQ(at.y, places[i].y);
        }
    }
}

TEST(OverlayFigures, MemoryFiguresComeFromTheWorkingSetAndAFailedQueryKeepsTheLast) {
    // These records are shared globals, so each is reset here so that no earlier test's readings
    // carry into this one.
    FakeProcessStats = FakeProcessStatsRecord{};
    HardwareInfo = HardwareInfoRecord{};
    // With 8 000 000 000 bytes of memory, a working set of 200 000 000 bytes is 2.5 %. Divided by
    // 1 000 000, the same working set is 200 MB.
    HardwareInfo.totalPhysicalMemory = 8000000000;
    ProcessMemory = ProcessMemoryRecord{};
    FrameClock = FrameClockRecord{};
    FrameClock.MeasuredFps = 58.5f;
    FrameClock.FramesInWindow = 17;

    FakeProcessStats.workingSetFails = true;
    // The CPU figure passes straight through, so -1 comes back unchanged.
    OverlayFigures figures = GatherOverlayFigures(-1);
    EXPECT_EQ(figures.alloc, 0.0) << "zero before the first successful query";
    EXPECT_EQ(figures.ram, 0.0);
    EXPECT_EQ(figures.cpu, -1);
    EXPECT_EQ(figures.measuredFps, 58.5f);
    EXPECT_EQ(figures.framesInWindow, 17);
    EXPECT_EQ(figures.maxFps, -1.0f);

    FakeProcessStats.workingSetFails = false;
    FakeProcessStats.workingSetBytes = 200000000;
    // The query now succeeds, so alloc and ram are computed from the 200 000 000-byte working set.
    figures = GatherOverlayFigures(12);
    EXPECT_DOUBLE_EQ(figures.alloc, 200.0);
    EXPECT_DOUBLE_EQ(figures.ram, 2.5);
    EXPECT_EQ(figures.cpu, 12);

    FakeProcessStats.workingSetFails = true;
    // This size is set only to show that a failed query ignores it.
    FakeProcessStats.workingSetBytes = 999;
    figures = GatherOverlayFigures(12);
    EXPECT_DOUBLE_EQ(figures.alloc, 200.0) << "a failed query shows the previous counters";
    EXPECT_DOUBLE_EQ(figures.ram, 2.5);
}
} // namespace
