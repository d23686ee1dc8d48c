// The real process statistics against what /proc says about the process at the same moment:
// the working set, and the CPU sampler's share with one thread busy and with none.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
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
