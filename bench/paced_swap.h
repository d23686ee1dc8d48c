#pragma once
// Pacing for the bench's bare windows: swaps at a steady rate by sleeping to the next beat, as
// the program does where the driver cannot pace.
#include <cerrno>
#include <cstdint>
#include <ctime>

inline uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

inline void SleepToNextBeat(uint64_t origin, uint64_t period) {
    const uint64_t deadline = origin + ((MonotonicNs() - origin) / period + 1) * period;
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / 1000000000ull);
    until.tv_nsec = static_cast<long>(deadline % 1000000000ull);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
