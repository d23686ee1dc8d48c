// The real process-statistics service on this machine: clocks that advance with real time,
// processor times in 100 ns units that follow the work done, memory figures that follow
// what the process touches.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <time.h>

#include "platform/process_stats.h"

namespace {
// This process's processor time from the kernel, in 100 ns units.
uint64_t CpuTime100ns() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 10000000u +
           static_cast<uint64_t>(now.tv_nsec) / 100u;
}

// Keeps one processor busy for about the given number of milliseconds of processor time.
void Burn(int milliseconds) {
    const uint64_t until = CpuTime100ns() + static_cast<uint64_t>(milliseconds) * 10000u;
    volatile uint64_t sink = 0;
    while (CpuTime100ns() < until) {
        for (int i = 0; i < 10000; ++i) {
            sink = sink + static_cast<uint64_t>(i);
        }
    }
}

TEST(ProcessStats, ClocksAdvanceWithRealTime) {
    const uint64_t tick = TickCountMs();
    const int32_t clock = ProcessClockMs();
    // Counted from the process's start, which was moments ago.
    EXPECT_GE(clock, 0);
    EXPECT_LT(clock, 60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const uint64_t tickAfter = TickCountMs();
    const int32_t clockAfter = ProcessClockMs();
    EXPECT_GE(tickAfter - tick, 120u);
    EXPECT_LT(tickAfter - tick, 10000u);
    EXPECT_GE(clockAfter - clock, 119); // whole milliseconds of two readings
    EXPECT_LT(clockAfter - clock, 10000);
}

TEST(ProcessStats, ProcessTimesFollowTheWorkDoneIn100nsUnits) {
    uint64_t kernel = 0;
    uint64_t user = 0;
    ASSERT_TRUE(ReadProcessTimes(&kernel, &user));
    const uint64_t reference = CpuTime100ns();
    Burn(200);
    uint64_t kernelAfter = 0;
    uint64_t userAfter = 0;
    ASSERT_TRUE(ReadProcessTimes(&kernelAfter, &userAfter));
    const uint64_t spent = CpuTime100ns() - reference;
    const uint64_t counted = (kernelAfter - kernel) + (userAfter - user);
    // 200 ms is 2 000 000 units; the two sources agree within 20 ms.
    EXPECT_GE(spent, 2000000u);
    EXPECT_NEAR(static_cast<double>(counted), static_cast<double>(spent), 200000.0);
    EXPECT_GT(userAfter - user, (kernelAfter - kernel)) << "a busy loop is user time";
}

TEST(ProcessStats, SystemTimesCountEveryProcessorAndIncludeIdleInKernel) {
    uint64_t idle = 0;
    uint64_t kernel = 0;
    uint64_t user = 0;
    ASSERT_TRUE(ReadSystemTimes(&idle, &kernel, &user));
    EXPECT_GE(kernel, idle);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    uint64_t idleAfter = 0;
    uint64_t kernelAfter = 0;
    uint64_t userAfter = 0;
    ASSERT_TRUE(ReadSystemTimes(&idleAfter, &kernelAfter, &userAfter));
    EXPECT_GE(kernelAfter - kernel, idleAfter - idle);
    // Over 300 ms of real time every processor passes 300 ms in some state: the sum of all
    // states grows by about that times the number of processors (100 ns units, clock ticks of
    // 10 ms at the edges).
    const double passed = static_cast<double>((kernelAfter - kernel) + (userAfter - user));
    const double processors = static_cast<double>(std::thread::hardware_concurrency());
    EXPECT_GT(passed, processors * 2000000.0);
    EXPECT_LT(passed, processors * 20000000.0);
}

TEST(ProcessStats, MemoryFiguresFollowWhatTheProcessTouches) {
    uint64_t total = 0;
    ASSERT_TRUE(ReadTotalPhysicalMemory(&total));
    std::ifstream meminfo("/proc/meminfo");
    std::string label;
    uint64_t kilobytes = 0;
    meminfo >> label >> kilobytes;
    ASSERT_EQ(label, "MemTotal:");
    EXPECT_EQ(total, kilobytes * 1024u);

    const uint64_t before = ProcessWorkingSetBytes();
    EXPECT_GT(before, 0u);
    constexpr size_t Size = 64u << 20;
    const std::unique_ptr<char[]> block(new char[Size]);
    std::memset(block.get(), 1, Size);
    const uint64_t after = ProcessWorkingSetBytes();
    EXPECT_GE(after, before + Size - (4u << 20)) << "64 MiB touched";
    EXPECT_LT(after, total);
    EXPECT_EQ(block[Size - 1], 1);

    // Address space reserved but never touched is not physical memory in use.
    void* untouched =
        mmap(nullptr, 4 * Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(untouched, MAP_FAILED);
    EXPECT_LT(ProcessWorkingSetBytes(), after + (16u << 20));
    munmap(untouched, 4 * Size);
}
} // namespace
