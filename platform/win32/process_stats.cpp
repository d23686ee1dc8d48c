// Clocks, processor times and memory figures from the system: GetTickCount64,
// QueryPerformanceCounter, GetSystemTimes, GetProcessTimes, K32GetProcessMemoryInfo and
// GlobalMemoryStatusEx.
#include "platform/process_stats.h"

#include <windows.h>

// Needs the types of windows.h.
#include <psapi.h>

namespace {
uint64_t Hundreds(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The process clock: the age of the process when first read (its creation time from
// GetProcessTimes against the system time), then the performance counter's progress since,
// which never goes back when the system time is set.
struct ProcessClockOrigin {
    bool set = false;
    int64_t ageAtOriginMs = 0;
    LARGE_INTEGER counterAtOrigin{};
    LARGE_INTEGER frequency{};
};
ProcessClockOrigin Origin;

void SetProcessClockOrigin() {
    Origin.set = true;
    QueryPerformanceFrequency(&Origin.frequency);
    QueryPerformanceCounter(&Origin.counterAtOrigin);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    FILETIME creation{};
    FILETIME exit{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user) != 0 &&
        Hundreds(now) > Hundreds(creation)) {
        Origin.ageAtOriginMs = static_cast<int64_t>((Hundreds(now) - Hundreds(creation)) / 10000);
    }
}
} // namespace

uint64_t TickCountMs() {
    // The 64-bit count: the 32-bit one wraps after 49.7 days.
    return GetTickCount64();
}

int32_t ProcessClockMs() {
    if (!Origin.set) {
        SetProcessClockOrigin();
    }
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    // In 64 bits: whole seconds and the rest apart, so that neither product can overflow.
    const int64_t ticks = counter.QuadPart - Origin.counterAtOrigin.QuadPart;
    const int64_t frequency = Origin.frequency.QuadPart > 0 ? Origin.frequency.QuadPart : 1;
    const int64_t elapsedMs = ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
    // Wraps as a signed 32-bit count after 24.8 days, as the run-time library's clock does.
    return static_cast<int32_t>(static_cast<uint32_t>(Origin.ageAtOriginMs + elapsedMs));
}

bool ReadSystemTimes(uint64_t* idle, uint64_t* kernel, uint64_t* user) {
    FILETIME idleTime{};
    FILETIME kernelTime{};
    FILETIME userTime{};
    if (GetSystemTimes(&idleTime, &kernelTime, &userTime) == 0) {
        return false;
    }
    *idle = Hundreds(idleTime);
    *kernel = Hundreds(kernelTime);
    *user = Hundreds(userTime);
    return true;
}

bool ReadProcessTimes(uint64_t* kernel, uint64_t* user) {
    FILETIME creation{};
    FILETIME exit{};
    FILETIME kernelTime{};
    FILETIME userTime{};
    if (GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernelTime, &userTime) == 0) {
        return false;
    }
    *kernel = Hundreds(kernelTime);
    *user = Hundreds(userTime);
    return true;
}

bool ReadProcessWorkingSet(uint64_t* bytes) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) == 0) {
        return false;
    }
    *bytes = counters.WorkingSetSize;
    return true;
}

bool ReadTotalPhysicalMemory(uint64_t* bytes) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0) {
        return false;
    }
    *bytes = status.ullTotalPhys;
    return true;
}
