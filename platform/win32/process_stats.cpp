// Clocks, processor times and memory figures from the system: GetTickCount64, the run-time
// library's clock, GetSystemTimes, GetProcessTimes, K32GetProcessMemoryInfo and
// GlobalMemoryStatusEx.
#include "platform/process_stats.h"

#include <ctime>
#include <windows.h>

// Needs the types of windows.h.
#include <psapi.h>

namespace {
uint64_t Hundreds(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
} // namespace

uint64_t TickCountMs() {
    // The 64-bit count: the 32-bit one wraps after 49.7 days.
    return GetTickCount64();
}

int32_t ProcessClockMs() {
    // The run-time library counts real time since the process started, in milliseconds.
    return static_cast<int32_t>(std::clock() * 1000 / CLOCKS_PER_SEC);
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
