// What recording a journal adds to a frame: the journal's calls of a busy frame (the frame
// marker, two clock readings, a tick count, the working set and six input reports) with a
// recording running to a file, against the same platform readings without one, and the
// recording's appends alone. The frame time
// to compare with is the program's own (the overlay's frame rate, or a replay's frames over its
// run time); the difference between the two figures here is the recording's share of it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/process_stats.h"
#include "services/journal.h"
#include "services/journal_events.h"
#include "services/journal_writer.h"

namespace {
JournalEvent MouseReport(int32_t dx) {
    JournalEvent event = MakeJournalEvent(JournalInputReport);
    RawInputReport report;
    report.header.type = RawInputTypeMouse;
    report.header.size = sizeof(RawInputHeader) + sizeof(RawMouseReport);
    report.header.device = 0x10;
    report.data.mouse.lastX = dx;
    report.data.mouse.lastY = -dx / 2;
    event.reportBytes = report.header.size;
    std::memcpy(event.report, &report, event.reportBytes);
    return event;
}

void BusyFrame(benchmark::State& state, bool record) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "velmora-journal-bench.vjl").string();
    if (record) {
        setenv("VELMORA_RECORD", path.c_str(), 1);
        OpenJournal();
        unsetenv("VELMORA_RECORD");
    }
    const JournalEvent reports[2] = {MouseReport(3), MouseReport(-2)};
    uint64_t bytes = 0;
    for (auto _ : state) {
        JournalBeginFrame();
        benchmark::DoNotOptimize(JournalProcessClockMs());
        for (int i = 0; i < 6; ++i) {
            // The raw-input read itself needs a window's queue; its recording is this append.
            if (record) {
                AppendJournalEvent(reports[i & 1]);
            }
        }
        benchmark::DoNotOptimize(JournalProcessClockMs());
        benchmark::DoNotOptimize(JournalTickCountMs());
        benchmark::DoNotOptimize(JournalReadProcessWorkingSet(&bytes));
    }
    if (record) {
        CloseJournal();
        state.counters["journal bytes/frame"] =
            static_cast<double>(std::filesystem::file_size(path)) /
            static_cast<double>(state.iterations());
        std::filesystem::remove(path);
    }
}

void BM_BusyFrameLive(benchmark::State& state) {
    BusyFrame(state, false);
}
void BM_BusyFrameRecorded(benchmark::State& state) {
    BusyFrame(state, true);
}
// The recording's own work alone: the same events appended, readings already taken.
void BM_BusyFrameRecordingAlone(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "velmora-journal-bench.vjl").string();
    StartJournalWriter(path.c_str(), nullptr, 0);
    const JournalEvent reports[2] = {MouseReport(3), MouseReport(-2)};
    JournalEvent clock = MakeJournalEvent(JournalClock);
    JournalEvent tick = MakeJournalEvent(JournalTick);
    JournalEvent working = MakeJournalEvent(JournalWorkingSet);
    for (auto _ : state) {
        BeginJournalWriterFrame();
        clock.values[0] += 3;
        AppendJournalEvent(clock);
        for (int i = 0; i < 6; ++i) {
            AppendJournalEvent(reports[i & 1]);
        }
        AppendJournalEvent(clock);
        tick.values[0] += 3;
        AppendJournalEvent(tick);
        working.values[0] += 4096;
        AppendJournalEvent(working);
    }
    FinishJournalWriter();
    std::filesystem::remove(path);
}

BENCHMARK(BM_BusyFrameRecordingAlone);
BENCHMARK(BM_BusyFrameLive);
BENCHMARK(BM_BusyFrameRecorded);
} // namespace

BENCHMARK_MAIN();
