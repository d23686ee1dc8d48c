#include "platform/process_stats.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
uint64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// Taken while the process starts, before the entry runs.
const uint64_t ProcessStartMs = MonotonicMs();

uint64_t MicrosecondsTo100ns(const timeval& time) {
    return (static_cast<uint64_t>(time.tv_sec) * 1000000u + static_cast<uint64_t>(time.tv_usec)) *
           10u;
}

// Reads a small /proc file into buffer without allocating; false when it cannot be read.
bool ReadSmallFile(const char* path, char* buffer, size_t size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const ssize_t length = read(fd, buffer, size - 1);
    close(fd);
    if (length <= 0) {
        return false;
    }
    buffer[length] = '\0';
    return true;
}

// /proc/self/statm, opened once per process: the overlay reads it every frame, and a read from
// its start gives the figures as they are now, so only the first read pays for the open.
bool ReadStatm(char* buffer, size_t size) {
    static int fd = -1;
    static pid_t owner = 0;
    const pid_t self = getpid();
    if (fd >= 0 && owner != self) { // a forked child: the file is its parent's
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        owner = self;
        if (fd < 0) {
            return false;
        }
    }
    const ssize_t length = pread(fd, buffer, size - 1, 0);
    if (length <= 0) {
        return false;
    }
    buffer[length] = '\0';
    return true;
}
} // namespace

uint64_t TickCountMs() {
    return MonotonicMs();
}

int32_t ProcessClockMs() {
    return static_cast<int32_t>(MonotonicMs() - ProcessStartMs);
}

bool ReadSystemTimes(uint64_t* idle, uint64_t* kernel, uint64_t* user) {
    char text[512];
    if (!ReadSmallFile("/proc/stat", text, sizeof text)) {
        return false;
    }
    // cpu  user nice system idle iowait irq softirq steal ...
    unsigned long long v[8] = {};
    if (std::sscanf(text, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3],
                    &v[4], &v[5], &v[6], &v[7]) < 4) {
        return false;
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0) {
        return false;
    }
    const uint64_t unit = 10000000u / static_cast<uint64_t>(ticksPerSecond);
    const uint64_t idleTicks = v[3] + v[4];
    *idle = idleTicks * unit;
    *kernel = (v[2] + v[5] + v[6] + v[7] + idleTicks) * unit;
    *user = (v[0] + v[1]) * unit;
    return true;
}

bool ReadProcessTimes(uint64_t* kernel, uint64_t* user) {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        return false;
    }
    *kernel = MicrosecondsTo100ns(usage.ru_stime);
    *user = MicrosecondsTo100ns(usage.ru_utime);
    return true;
}

bool ReadProcessWorkingSet(uint64_t* bytes) {
    char text[128];
    unsigned long long sizePages = 0;
    unsigned long long residentPages = 0;
    if (!ReadStatm(text, sizeof text) ||
        std::sscanf(text, "%llu %llu", &sizePages, &residentPages) != 2) {
        return false;
    }
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) {
        return false;
    }
    *bytes = residentPages * static_cast<uint64_t>(pageSize);
    return true;
}

bool ReadTotalPhysicalMemory(uint64_t* bytes) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return false;
    }
    *bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    return true;
}
