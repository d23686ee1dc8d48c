/*
 * Polls one controller slot per call. A failed read marks the slot disconnected and returns before
 * anything else changes. A successful read adds both sticks' deflection to running totals and
 * turns the totals into per-poll deltas. It then copies the trigger values and updates each
 * trigger and button record from the raw state. Records change only through PressButton and
 * ReleaseButton, so the button roll-over later in the frame still moves them on.
 */
#include "input/controller_poll.h"

#include <algorithm>
#include <cmath>

#include "input/button_states.h"
#include "platform/gamepad.h"
#include "services/journal.h"

namespace {
constexpr float DeadZone = 0.25f;

float Normalised(int16_t value) {
    return static_cast<float>(value) / 32768.0f;
}

void AddDeflection(int16_t rawX, int16_t rawY, StickAxis& x, StickAxis& y) {
    const float sx = Normalised(rawX);
    const float sy = Normalised(rawY);
    // Clamping keeps a diagonal at full travel, about 1.41 raw, from counting past full
    // deflection.
    const float magnitude = std::min(std::sqrt(sx * sx + sy * sy), 1.0f);
    if (magnitude > DeadZone) {
        // Example: sx = 0.625, sy = 0 gives k = 0.375 / 0.75 = 0.5, so x.Total grows by 0.3125.
        const float k = (magnitude - DeadZone) / (1.0f - DeadZone);
        x.Total += k * sx;
        y.Total += k * sy;
    }
}

void RollOverAxis(StickAxis& axis) {
    // Delta is the change since this axis's previous poll.
    axis.Delta = axis.Total - axis.Previous;
    axis.Previous = axis.Total;
}

void UpdateTrigger(KeyBinding& record, uint8_t value) {
    if (value != 0) {
        PressButton(record);
    } else if (record.state != Up) {
        ReleaseButton(record);
    }
}
} // namespace

void PollController(ControllerSlot& slot) {
    slot.rawState = GamepadState{};
    slot.connected = 0;
    if (JournalReadGamepadState(slot.index, &slot.rawState) != StatusOk) {
        slot.rawState = GamepadState{};
        return;
    }
    slot.connected = 1;
    const GamepadState& state = slot.rawState;

    AddDeflection(state.thumbRX, state.thumbRY, slot.rightX, slot.rightY);
    AddDeflection(state.thumbLX, state.thumbLY, slot.leftX, slot.leftY);
    RollOverAxis(slot.rightX);
    RollOverAxis(slot.leftX);
    RollOverAxis(slot.rightY);
    RollOverAxis(slot.leftY);

    slot.rightTrigger = state.rightTrigger;
    slot.leftTrigger = state.leftTrigger;
    UpdateTrigger(*slot.buttons[RightTriggerButton], slot.rightTrigger);
    UpdateTrigger(*slot.buttons[LeftTriggerButton], slot.leftTrigger);

    for (KeyBinding* record : slot.buttons) {
        if (record->code == 0) {
            continue;
        }
        // buttons is a bit mask; a record is pressed when any bit of its code is set.
        if ((state.buttons & record->code) != 0) {
            PressButton(*record);
        } else if (record->state != Up) {
            ReleaseButton(*record);
        }
    }
}
