/*
 * Measures this process's share of processor time by taking the difference of the system's and the
 * process's cumulative kernel and user times between two reads. The results are clamped and kept
 * in a bounded history. Sample does the measuring, and SampleIntervalMs limits how often.
 * PrefillHistory pads the history so that the graph starts full.
 */
#include "services/cpu_usage_sampler.h"

#include <algorithm>

#include "services/journal.h"

namespace {
constexpr uint64_t SampleIntervalMs = 200;
}

CpuUsageSampler CpuUsage;

CpuUsageSampler::CpuUsageSampler() {
    // Room for one sample beyond the limit, so appending never allocates in the frame loop.
    history.reserve(static_cast<size_t>(limit) + 1);
}

void CpuUsageSampler::PrefillHistory() {
    limit = 100;
    for (int i = 1; i < limit; ++i) {
        history.push_back(0);
    }
    while (history.size() > limit) {
        history.erase(history.begin());
    }
}

int16_t CpuUsageSampler::Sample() {
    // busy counts the callers inside Sample, and only the outermost one measures. An early return,
    // after a read that came too soon or failed, adds nothing to the history.
    if (++busy == 1) {
        const uint64_t now = JournalTickCountMs();
        if (now - lastSampleTick <= SampleIntervalMs) {
            --busy;
            return lastRawValue;
        }
        uint64_t idle = 0;
        uint64_t systemKernel = 0;
        uint64_t systemUser = 0;
        uint64_t processKernel = 0;
        uint64_t processUser = 0;
        if (!JournalReadSystemTimes(&idle, &systemKernel, &systemUser) ||
            !JournalReadProcessTimes(&processKernel, &processUser)) {
            --busy;
            return lastRawValue;
        }
        // The first successful read only stores the baseline, so -1 stays until the second read.
        if (lastSampleTick != 0) {
            const uint64_t system =
                (systemUser - previousSystemUser) + (systemKernel - previousSystemKernel);
            if (system != 0) {
                const uint64_t process =
                    (processUser - previousProcessUser) + (processKernel - previousProcessKernel);
                // For example, a process delta of 500000 over a system delta of 2000000 gives 25.
                const double percent =
                    static_cast<double>(process) * 100.0 / static_cast<double>(system);
                // Truncated toward zero; kept inside the 16-bit range the value is stored in.
                lastRawValue = static_cast<int16_t>(std::clamp(percent, -32768.0, 32767.0));
            }
        }
        previousSystemKernel = systemKernel;
        previousSystemUser = systemUser;
        previousProcessKernel = processKernel;
        previousProcessUser = processUser;
        lastSampleTick = JournalTickCountMs();
    }
    --busy;
    // Clamping turns the initial -1 into 0 for the graph.
    current = std::clamp<int16_t>(lastRawValue, 0, 100);
    history.push_back(current);
    if (history.size() > limit) {
        history.erase(history.begin());
    }
    return lastRawValue;
}
