#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "services/frame_clock.h"

namespace {
struct Tick {
    double reading; // milliseconds
    double delta;   // expected FrameDelta
    int32_t frames; // expected FramesInWindow
    float fps;      // expected MeasuredFps
    float maxFps;   // expected MaxFps
    double windowStart;
};

void RunTicks(const std::vector<Tick>& ticks) {
    FrameClockRecord clock;
    for (const Tick& tick : ticks) {
        AdvanceFrameClock(clock, tick.reading);
        SCOPED_TRACE(tick.reading);
        EXPECT_DOUBLE_EQ(clock.FrameDelta, tick.delta);
        EXPECT_EQ(clock.FramesInWindow, tick.frames);
        EXPECT_FLOAT_EQ(clock.MeasuredFps, tick.fps);
        EXPECT_FLOAT_EQ(clock.MaxFps, tick.maxFps);
        EXPECT_DOUBLE_EQ(clock.windowStart, tick.windowStart);
    }
}

TEST(FrameClock, StartsWithNoMeasurement) {
    const FrameClockRecord clock;
    EXPECT_EQ(clock.MaxFps, -1.0f);
    EXPECT_EQ(clock.MeasuredFps, 0.0f);
    EXPECT_EQ(clock.ticksPerSecond, 1000.0);
}

TEST(FrameClock, FirstTickAfterSlowStartUp) {
    // Start-up took 1.5 s: the first window closes with 1 - 500/1500 frames.
    RunTicks({{1500, 1.5, 0, 1.0f - 500.0f / 1500.0f, 1.0f - 500.0f / 1500.0f, 1000}});
}

TEST(FrameClock, FramesInTheSameMillisecondHaveNoDelta) {
    RunTicks({
        {10, 0.010, 1, 0.0f, -1.0f, 0},
        {10, 0.0, 2, 0.0f, -1.0f, 0},
        {11, 0.001, 3, 0.0f, -1.0f, 0},
    });
}

TEST(FrameClock, SteadySixtyFramesPerSecond) {
    FrameClockRecord clock;
    AdvanceFrameClock(clock, 1000.0); // closes the first window with one frame
    int32_t highest = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        AdvanceFrameClock(clock, 1000.0 + frame * 1000.0 / 60.0);
        highest = std::max(highest, clock.FramesInWindow);
    }
    EXPECT_GE(highest, 58);
    EXPECT_EQ(clock.FramesInWindow, 0);
    EXPECT_NEAR(clock.MeasuredFps, 60.0f, 1.0f);
    EXPECT_FLOAT_EQ(clock.MaxFps, clock.MeasuredFps);
    EXPECT_DOUBLE_EQ(clock.windowStart, 2000.0);
}

TEST(FrameClock, StallClosesOneWindowPerTickUntilCaughtUp) {
    RunTicks({
        {500, 0.5, 1, 0.0f, -1.0f, 0},
        // A 3.5 s stall: the window at 0..1000 closes with two frames, of which the part
        // beyond its end (3000 of 3500 ms) is taken off.
        {4000, 3.5, 0, 2.0f - 3000.0f / 3500.0f, 2.0f - 3000.0f / 3500.0f, 1000},
        // Each following tick closes one lagging window with n = 1: fractional, negative.
        {4010, 0.01, 0, 1.0f - 2010.0f / 10.0f, 2.0f - 3000.0f / 3500.0f, 2000},
        {4020, 0.01, 0, 1.0f - 1020.0f / 10.0f, 2.0f - 3000.0f / 3500.0f, 3000},
        {4030, 0.01, 0, 1.0f - 30.0f / 10.0f, 2.0f - 3000.0f / 3500.0f, 4000},
        // Caught up: the window 4000..5000 is open.
        {4040, 0.01, 1, 1.0f - 30.0f / 10.0f, 2.0f - 3000.0f / 3500.0f, 4000},
    });
}

TEST(FrameClock, LaggingWindowClosedWithinOneMillisecondDoesNotRaiseTheMaximum) {
    FrameClockRecord clock;
    AdvanceFrameClock(clock, 500.0);
    AdvanceFrameClock(clock, 3500.0); // closes 0..1000; windows 1000.. still lag
    const float maximum = clock.MaxFps;
    AdvanceFrameClock(clock, 3500.0); // d = 0 while the window start lags by 2 s
    EXPECT_EQ(clock.FrameDelta, 0.0);
    EXPECT_FALSE(std::isnan(clock.MeasuredFps));
    EXPECT_EQ(clock.MaxFps, maximum);
    EXPECT_DOUBLE_EQ(clock.windowStart, 2000.0);
}

TEST(FrameClock, DeltaIsNeverNegativeAndTruncatedToWholeMilliseconds) {
    FrameClockRecord clock;
    AdvanceFrameClock(clock, 100.9);
    EXPECT_DOUBLE_EQ(clock.FrameDelta, 0.1);
    AdvanceFrameClock(clock, 50.0); // a reading that goes back
    EXPECT_DOUBLE_EQ(clock.FrameDelta, 0.05);
}
} // namespace
