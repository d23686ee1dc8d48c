// The real process statistics: clocks that advance with real time, processor times in 100 ns
// units that follow the work done, and, against what /proc says about the process at the same
// moment, the working set and the CPU sampler's share with one thread busy and with none.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/process_stats.h"
#include "services/cpu_usage_sampler.h"

namespace {
// Reads a /proc file into a fixed buffer (no allocation that would move the figures).
bool ReadProcFile(const char* path, char (&text)[4096]) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0) {
        return false;
    }
    text[length] = '\0';
    return true;
}

// VmRSS of /proc/self/status in bytes.
uint64_t ProcResidentBytes() {
    char text[4096];
    if (!ReadProcFile("/proc/self/status", text)) {
        return 0;
    }
    const char* line = std::strstr(text, "VmRSS:");
    unsigned long long kilobytes = 0;
    if (line == nullptr || std::sscanf(line, "VmRSS: %llu kB", &kilobytes) != 1) {
        return 0;
    }
    return kilobytes * 1024;
}

// The machine's and the process's processor time in clock ticks, from /proc.
struct ProcTimes {
    unsigned long long machine = 0;
    unsigned long long process = 0;
};

ProcTimes ReadProcTimes() {
    ProcTimes times;
    char text[4096];
    unsigned long long v[8] = {};
    if (ReadProcFile("/proc/stat", text) &&
        std::sscanf(text, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3],
                    &v[4], &v[5], &v[6], &v[7]) == 8) {
        for (const unsigned long long value : v) {
            times.machine += value;
        }
    }
    // Fields after the command name's closing parenthesis; utime and stime are the 12th and
    // 13th of them.
    if (ReadProcFile("/proc/self/stat", text)) {
        const char* rest = std::strrchr(text, ')');
        unsigned long long utime = 0;
        unsigned long long stime = 0;
        if (rest != nullptr &&
            std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                        &stime) == 2) {
            times.process = utime + stime;
        }
    }
    return times;
}

double ProcShare(const ProcTimes& before, const ProcTimes& after) {
    return static_cast<double>(after.process - before.process) * 100.0 /
           static_cast<double>(after.machine - before.machine);
}

// The working set with the /proc reading taken between two queries.
struct WorkingSetReading {
    uint64_t before = 0;
    uint64_t proc = 0;
    uint64_t after = 0;
};

WorkingSetReading ReadWorkingSetAndProc() {
    WorkingSetReading reading;
    EXPECT_TRUE(ReadProcessWorkingSet(&reading.before));
    reading.proc = ProcResidentBytes();
    EXPECT_TRUE(ReadProcessWorkingSet(&reading.after));
    return reading;
}

void ExpectAgree(const WorkingSetReading& reading) {
    constexpr uint64_t Slack = 64 * 1024; // a few pages the readings themselves may touch
    EXPECT_GT(reading.proc, 0u);
    EXPECT_LE(reading.proc, std::max(reading.before, reading.after) + Slack);
    EXPECT_GE(reading.proc + Slack, std::min(reading.before, reading.after));
}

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

TEST(ProcessStats, UntouchedAddressSpaceIsNotInTheWorkingSet) {
    uint64_t before = 0;
    ASSERT_TRUE(ReadProcessWorkingSet(&before));
    constexpr size_t Bytes = 256u << 20;
    void* untouched =
        mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(untouched, MAP_FAILED);
    uint64_t after = 0;
    EXPECT_TRUE(ReadProcessWorkingSet(&after));
    EXPECT_LT(after, before + (16u << 20));
    munmap(untouched, Bytes);
}

TEST(ProcessStats, WorkingSetIsTheResidentSetAndFollowsIt) {
    const WorkingSetReading idle = ReadWorkingSetAndProc();
    ExpectAgree(idle);

    // 64 MiB made resident, then given back.
    constexpr size_t Bytes = 64u << 20;
    auto* block = new char[Bytes];
    std::memset(block, 1, Bytes);
    const WorkingSetReading grown = ReadWorkingSetAndProc();
    ExpectAgree(grown);
    EXPECT_GE(grown.before, idle.after + Bytes - (1u << 20));
    delete[] block;
    const WorkingSetReading shrunk = ReadWorkingSetAndProc();
    ExpectAgree(shrunk);
    EXPECT_LE(shrunk.before + Bytes - (1u << 20), grown.after);
}

// A child made by fork after the parent has read its working set reads its own: 64 MiB it
// makes resident show in its readings and not in the parent's.
TEST(ProcessStats, ForkedChildReadsItsOwnWorkingSet) {
    uint64_t parentBefore = 0;
    ASSERT_TRUE(ReadProcessWorkingSet(&parentBefore));
    constexpr size_t Bytes = 64u << 20;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint64_t before = 0;
        uint64_t after = 0;
        const bool read = ReadProcessWorkingSet(&before);
        void* block =
            mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block != MAP_FAILED) {
            std::memset(block, 1, Bytes);
        }
        const bool grew = read && block != MAP_FAILED && ReadProcessWorkingSet(&after) &&
                          after >= before + Bytes - (1u << 20);
        _exit(grew ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child's reading did not grow";
    uint64_t parentAfter = 0;
    ASSERT_TRUE(ReadProcessWorkingSet(&parentAfter));
    EXPECT_LT(parentAfter, parentBefore + Bytes / 2);
}

TEST(ProcessStats, PhysicalMemoryIsTheMachines) {
    uint64_t total = 0;
    ASSERT_TRUE(ReadTotalPhysicalMemory(&total));
    const auto pages = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES));
    EXPECT_EQ(total, pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)));
}

TEST(ProcessStats, CpuSamplerAgreesWithProcOverASecondBusyAndASecondIdle) {
    CpuUsageSampler sampler;
    sampler.PrefillHistory();
    ASSERT_EQ(sampler.Sample(), -1);
    ProcTimes before = ReadProcTimes();

    // One thread of the process kept busy for a second.
    std::atomic<bool> stop{false};
    std::thread busy([&stop] {
        volatile uint64_t spins = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            spins = spins + 1;
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int16_t busyShare = sampler.Sample();
    ProcTimes after = ReadProcTimes();
    stop = true;
    busy.join();
    const double procBusy = ProcShare(before, after);
    const double oneProcessor = 100.0 / static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("busy second: sampler %d %%, /proc %.1f %% (one processor is %.0f %%)\n", busyShare,
                procBusy, oneProcessor);
    EXPECT_NEAR(busyShare, procBusy, 3.0);
    // Other processes of a loaded machine may take most of that processor, but the thread
    // must have run for the comparison to mean something.
    EXPECT_GT(procBusy, 2.0) << "the busy thread hardly ran";
    EXPECT_LE(procBusy, oneProcessor * 1.1);

    // The sampler's history takes the measurement.
    EXPECT_EQ(sampler.History().back(), busyShare);

    before = after;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int16_t idleShare = sampler.Sample();
    after = ReadProcTimes();
    const double procIdle = ProcShare(before, after);
    std::printf("idle second: sampler %d %%, /proc %.1f %%\n", idleShare, procIdle);
    EXPECT_NEAR(idleShare, procIdle, 3.0);
    EXPECT_LE(idleShare, 2);
}
} // namespace
