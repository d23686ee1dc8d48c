#pragma once
// The share of the machine's processor time that this process uses, measured at most five
// times a second, with the last 100 measurements for the overlay's graph.
#include <atomic>
#include <cstdint>
#include <vector>

class CpuUsageSampler {
  public:
    CpuUsageSampler();
    // Returns the last percentage (-1 before the first measurement) and appends the clamped
    // value to the history; measures only when more than 200 ms have passed since the last.
    int16_t Sample();
    // Fills the history with 99 zeros, so that the first sample makes it 100 long.
    void PrefillHistory();

    const std::vector<int16_t>& History() const { return history; }
    uint8_t Limit() const { return limit; }
    int16_t Current() const { return current; }

  private:
    int16_t current = 0;               // last raw value clamped to 0..100
    std::vector<int16_t> history;      // clamped samples, oldest first
    uint64_t previousSystemKernel = 0; // 100 ns units; kernel time includes idle time
    uint64_t previousSystemUser = 0;
    uint64_t previousProcessKernel = 0;
    uint64_t previousProcessUser = 0;
    int16_t lastRawValue = -1;   // unclamped; -1 until the first measurement
    uint64_t lastSampleTick = 0; // milliseconds; 0 means never sampled
    std::atomic<int32_t> busy{0};
    uint8_t limit = 100;
};

// The process's sampler, built before the entry runs.
extern CpuUsageSampler CpuUsage;
