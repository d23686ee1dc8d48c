#pragma once
// The first graphics start-up stage: the display's refresh rate at the desktop's size, the
// adapter's dedicated video memory and the machine's physical memory.
#include <cstdint>

#include "platform/status.h"

struct HardwareInfoRecord {
    // Refresh rate of the last display mode of the desktop's size; 0/0 when none has it.
    uint32_t refreshNumerator = 0;
    uint32_t refreshDenominator = 0;
    int32_t videoMemoryMB = 0;        // dedicated video memory in MiB, truncated
    uint64_t totalPhysicalMemory = 0; // bytes
};

extern HardwareInfoRecord HardwareInfo;

// Fills HardwareInfo from adapter 0 and its output 0; 0, or the failing step's status after
// its failure has been reported.
Status EnumerateHardware();
