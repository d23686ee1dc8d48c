#pragma once
// Time between frames and the frame rate, measured over windows of one second.
#include <cstdint>

struct FrameClockRecord {
    double previousReading = 0.0; // milliseconds, at the previous tick
    double currentReading = 0.0;  // milliseconds, at this tick
    double ticksPerSecond = 1000.0;
    double windowStart = 0.0; // reading at which the current frame-rate window began
    int32_t FramesInWindow = 0;
    float MeasuredFps = 0.0f; // frame rate of the last window that closed
    float MaxFps = -1.0f;
    double FrameDelta = 0.0; // seconds between the previous tick and this one
};

extern FrameClockRecord FrameClock;

// Advances the clock with the process clock's reading; once per frame.
void TickFrameClock();
// Advances a clock record with a given reading in milliseconds.
void AdvanceFrameClock(FrameClockRecord& clock, double reading);
