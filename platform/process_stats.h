#pragma once
// Clocks, processor times and memory figures of the machine and of this process.
#include <cstdint>

// Milliseconds since the machine started, from a clock that never goes back.
uint64_t TickCountMs();
// Whole milliseconds of real time since the process started.
int32_t ProcessClockMs();
// Machine-wide processor times summed over all processors, in 100 ns units; kernel time
// includes idle time. False when they cannot be read.
bool ReadSystemTimes(uint64_t* idle, uint64_t* kernel, uint64_t* user);
// This process's processor times in 100 ns units. False when they cannot be read.
bool ReadProcessTimes(uint64_t* kernel, uint64_t* user);
// Bytes of physical memory this process uses now (its resident set). False when it cannot
// be read; *bytes is then left as it was.
bool ReadProcessWorkingSet(uint64_t* bytes);
// Bytes of physical memory of the machine. False when it cannot be read.
bool ReadTotalPhysicalMemory(uint64_t* bytes);
