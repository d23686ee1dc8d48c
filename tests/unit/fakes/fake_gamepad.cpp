/*
 * Returns each slot's preset state and result, counting reads. Out-of-range users get
 * GamepadNotConnected, and a failed read leaves the state zeroed.
 */
#include "unit/fakes/input_fakes.h"

FakeGamepadRecord FakeGamepad;

bool GamepadServiceAvailable() {
    return true;
}

Status ReadGamepadState(uint32_t userIndex, GamepadState* state) {
    *state = GamepadState{};
    if (userIndex >= GamepadSlotCount) {
        return GamepadNotConnected;
    }
    FakeGamepadSlot& slot = FakeGamepad.slots[userIndex];
    ++slot.reads;
    if (slot.result == StatusOk) {
        *state = slot.state;
    }
    return slot.result;
}
