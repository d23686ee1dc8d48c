#pragma once
// Test implementations of the input services: fake_gamepad (four controller slots whose
// results and states the test sets) and fake_raw_input (reports the test stores, read back by
// handle, and a registration that can be made to fail).
#include <cstdint>

#include "platform/gamepad.h"
#include "platform/raw_input.h"

struct FakeGamepadSlot {
    Status result = GamepadNotConnected;
    GamepadState state;
    int reads = 0; // ReadGamepadState calls for this slot
};
struct FakeGamepadRecord {
    FakeGamepadSlot slots[GamepadSlotCount];
};
extern FakeGamepadRecord FakeGamepad;

inline constexpr uint32_t FakeReportCapacity = 8192;
inline constexpr uint32_t FakeReportBytes = 64;

struct FakeStoredReport {
    unsigned char bytes[FakeReportBytes] = {};
    uint32_t size = 0;      // what the size query answers
    uint32_t delivered = 0; // bytes a read returns (less than size: cannot be read in full)
};
struct FakeRawInputRecord {
    FakeStoredReport reports[FakeReportCapacity];
    uint32_t count = 0;
    bool registrationFails = false;
    int registrationError = 0; // errno left by a failed registration
    RawInputDevice registered[8];
    uint32_t registeredCount = 0;
    uint32_t registeredElementSize = 0;
};
extern FakeRawInputRecord FakeRawInput;

// Clears the stored reports and the registration.
void ResetFakeRawInput();
// Stores a report of size bytes (the first bytes of report; size may exceed the report for a
// size the handler cannot take); returns its handle.
RawInputHandle StoreFakeReport(const RawInputReport& report, uint32_t size);
