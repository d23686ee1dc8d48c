/*
 * Hands out the clock, system and process times, working set and physical memory that a test puts
 * in FakeProcessStats. Each query with a fail flag returns false without writing its outputs when
 * that flag is set.
 */
#include "platform/process_stats.h"
#include "unit/fakes/fakes.h"

FakeProcessStatsRecord FakeProcessStats;

uint64_t TickCountMs() {
    return FakeProcessStats.tickMs;
}
int32_t ProcessClockMs() {
    return FakeProcessStats.clockMs;
}

bool ReadSystemTimes(uint64_t* idle, uint64_t* kernel, uint64_t* user) {
    if (FakeProcessStats.systemTimesFail) {
        return false;
    }
    *idle = FakeProcessStats.systemIdle;
    *kernel = FakeProcessStats.systemKernel;
    *user = FakeProcessStats.systemUser;
    return true;
}

bool ReadProcessTimes(uint64_t* kernel, uint64_t* user) {
    if (FakeProcessStats.processTimesFail) {
        return false;
    }
    *kernel = FakeProcessStats.processKernel;
    *user = FakeProcessStats.processUser;
    return true;
}

bool ReadProcessWorkingSet(uint64_t* bytes) {
    if (FakeProcessStats.workingSetFails) {
        return false;
    }
    *bytes = FakeProcessStats.workingSetBytes;
    return true;
}

// Physical memory has no fail flag: a total of zero makes the read return false, although the zero
// is still written.
bool ReadTotalPhysicalMemory(uint64_t* bytes) {
    *bytes = FakeProcessStats.totalPhysicalBytes;
    return FakeProcessStats.totalPhysicalBytes != 0;
}
