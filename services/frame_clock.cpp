#include "services/frame_clock.h"

#include <cmath>

#include "services/journal.h"

FrameClockRecord FrameClock;

void TickFrameClock() {
    AdvanceFrameClock(FrameClock, static_cast<double>(JournalProcessClockMs()));
}

void AdvanceFrameClock(FrameClockRecord& clock, double reading) {
    clock.previousReading = clock.currentReading;
    clock.currentReading = reading;
    const double d = clock.currentReading - clock.previousReading;
    // Whole milliseconds, never negative.
    clock.FrameDelta =
        std::fabs(static_cast<double>(static_cast<int32_t>(d))) / clock.ticksPerSecond;

    const int32_t n = ++clock.FramesInWindow;
    const double windowEnd = clock.windowStart + clock.ticksPerSecond;
    if (clock.currentReading < windowEnd) {
        return;
    }
    clock.FramesInWindow = 0;
    clock.windowStart = windowEnd;
    if (d == 0.0) {
        // A lagging window closed within the same millisecond: the part of the frame beyond
        // the window's end is undefined, so the count stands and the maximum is left alone.
        clock.MeasuredFps = static_cast<float>(n);
        return;
    }
    // Frames counted, less the part of the last frame that lies beyond the window's end.
    const auto q = static_cast<float>((clock.currentReading - windowEnd) / d);
    clock.MeasuredFps = static_cast<float>(n) - q;
    if (clock.MeasuredFps > clock.MaxFps) {
        clock.MaxFps = clock.MeasuredFps;
    }
}
