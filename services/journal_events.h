#pragma once
// One journal event in decoded form, and its encoding. Readings are coded as differences to
// the previous reading of the same kind, so writer and reader each keep the last readings.
#include <cstdint>

#include "platform/gamepad.h"
#include "platform/raw_input.h"
#include "services/journal_format.h"

struct JournalEvent {
    JournalEventKind kind = JournalFrame;
    bool ok = true;           // readings that can fail: whether the platform gave a value
    uint64_t values[3] = {};  // the readings, in the order of the platform call's outputs;
                              // a clock reading or exit code is held as its 64-bit value
    uint32_t reportBytes = 0; // input report: bytes that were read
    alignas(RawInputReport) uint8_t report[RawInputReportCapacity] = {};
    uint32_t slot = 0;        // gamepad: the slot read
    Status status = StatusOk; // gamepad: the read's status
    GamepadState pad;         // gamepad: the state read when the status is 0
};

inline JournalEvent MakeJournalEvent(JournalEventKind kind) {
    JournalEvent event;
    event.kind = kind;
    return event;
}

// The last reading of each kind, for coding the next as a difference.
struct JournalReadings {
    uint64_t clock = 0;
    uint64_t tick = 0;
    uint64_t system[3] = {};
    uint64_t process[2] = {};
    uint64_t workingSet = 0;
};

// Appends an event (at most JournalMaxEventSize bytes; the caller checks the room).
void EncodeJournalEvent(JournalEncoder& out, JournalReadings& last, const JournalEvent& event);
// Reads one event; false when the bytes do not hold a well-formed event of a known kind.
bool DecodeJournalEvent(JournalDecoder& in, JournalReadings& last, JournalEvent* event);
