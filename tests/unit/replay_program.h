#pragma once
// A program on a replay, for the tests of the replay path and its fuzz target: it takes
// start-up's readings, then runs the loop as the real one does (the frame's start, the message
// drain, then its readings) until the drain takes the quit message, reading in each frame the
// values the journal holds next, one call of the journal's platform boundary per value, as a
// program that fits the journal does. In its stray frame it first reads a value of another kind
// than the next one, as a program that reads differently would; in its close frame the window is
// closed (the quit message of the window's procedure is posted).
#include <cstdint>
#include <vector>

#include "platform/raw_input.h"
#include "platform/window.h"
#include "services/journal.h"
#include "services/journal_events.h"
#include "services/journal_state.h"

struct ReplayProgramRun {
    uint64_t frames = 0;              // loop frames run
    int exitCode = -1;                // the quit message's value; -1 without one
    std::vector<JournalEvent> values; // every value handed out, in order
};

namespace replay_program {
// Takes the value the journal holds next through the call a program makes for it. False when
// the frame holds no more.
inline bool ReadNext(ReplayProgramRun& run) {
    const JournalEvent* next = PeekReplayEvent();
    if (next == nullptr || next->kind == JournalFrame || next->kind == JournalEnd) {
        return false;
    }
    JournalEvent value = MakeJournalEvent(next->kind);
    switch (next->kind) {
    case JournalClock:
        value.values[0] = static_cast<uint64_t>(static_cast<int64_t>(JournalProcessClockMs()));
        break;
    case JournalTick:
        value.values[0] = JournalTickCountMs();
        break;
    case JournalSystemTimes:
        value.ok = JournalReadSystemTimes(&value.values[0], &value.values[1], &value.values[2]);
        break;
    case JournalProcessTimes:
        value.ok = JournalReadProcessTimes(&value.values[0], &value.values[1]);
        break;
    case JournalWorkingSet:
        value.ok = JournalReadProcessWorkingSet(&value.values[0]);
        break;
    case JournalTotalMemory:
        value.ok = JournalReadTotalPhysicalMemory(&value.values[0]);
        break;
    case JournalGamepad:
        value.slot = next->slot;
        value.status = JournalReadGamepadState(value.slot, &value.pad);
        break;
    case JournalInputReport: {
        // As the input handler reads a report: its size first, then its bytes.
        uint32_t size = 0;
        JournalReadRawInputReport(ReplayHandle, nullptr, &size, sizeof(RawInputHeader));
        size = RawInputReportCapacity;
        value.reportBytes =
            JournalReadRawInputReport(ReplayHandle, value.report, &size, sizeof(RawInputHeader));
        break;
    }
    default:
        return false;
    }
    run.values.push_back(value);
    return true;
}

// A reading the journal does not hold next: a tick count where it holds anything else, a
// clock reading where it holds a tick count.
inline void ReadStray() {
    const JournalEvent* next = PeekReplayEvent();
    if (next != nullptr && next->kind == JournalTick) {
        JournalProcessClockMs();
    } else {
        JournalTickCountMs();
    }
}
} // namespace replay_program

// Runs the replay that OpenJournal opened; frameLimit bounds a replay that would not end.
inline ReplayProgramRun RunReplayProgram(uint64_t strayFrame, uint64_t closeFrame,
                                         uint64_t frameLimit) {
    ReplayProgramRun run;
    // Start-up's readings, before the loop.
    while (replay_program::ReadNext(run)) {
    }
    bool running = true;
    while (running && run.frames < frameLimit) {
        JournalBeginFrame();
        ++run.frames;
        if (run.frames == closeFrame) {
            PostQuit(0);
        }
        WindowMessage message;
        while (JournalPeekMessage(&message)) {
            if (message.message == WindowMessageQuit) {
                if (running) {
                    run.exitCode = static_cast<int>(message.wParam);
                }
                running = false;
            } else if (message.message == WindowMessageInput) {
                replay_program::ReadNext(run);
            }
        }
        if (run.frames == strayFrame) {
            replay_program::ReadStray();
        }
        while (replay_program::ReadNext(run)) {
        }
    }
    return run;
}
