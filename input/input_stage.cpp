/*
 * Registers the raw-input devices, then gives the seven action records their configured key codes.
 * RegisterInputDevices runs first and its status goes to LastStatus. A negative status ends
 * InitializeInput before any binding, so the action records keep whatever code and label they had.
 * Each controller slot gets its number and a connected flag from one journal read of its state.
 */
#include "input/input_stage.h"

#include <cstdint>

#include "input/input_state.h"
#include "input/input_tables.h"
#include "platform/gamepad.h"
#include "platform/raw_input.h"
#include "services/app_state.h"
#include "services/debug_console.h"
#include "services/journal.h"
#include "services/settings.h"

namespace {
// Keeps the low 16 bits of a configured code: 0x12345678 gives 0x5678, and -1 gives 0xFFFF.
uint16_t LowBits(int32_t code) {
    return static_cast<uint16_t>(static_cast<uint32_t>(code) & 0xFFFFu);
}
} // namespace

Status RegisterInputDevices() {
    LogWrite(L"Initializing RID objects... ");
    const RawInputDevice devices[4] = {
        {RawUsagePageGenericDesktop, RawUsageMouse, RawDeviceNoLegacy, MainWindow},
        {RawUsagePageGenericDesktop, RawUsageKeyboard, 0, MainWindow},
        {RawUsagePageGenericDesktop, RawUsageGamepad, 0, MainWindow},
        {RawUsagePageGenericDesktop, RawUsageJoystick, 0, MainWindow},
    };
    if (!RegisterRawDevices(devices, 4, sizeof(RawInputDevice))) {
        // A failure that names no error is still a failure.
        Status status = StatusFromError(LastPlatformError());
        if (status >= 0) {
            status = StatusFail;
        }
        LogError(status);
        return status;
    }
    for (uint32_t i = 0; i < GamepadSlotCount; ++i) {
        ControllerSlots[i].index = static_cast<uint8_t>(i);
        GamepadState scratch;
        // The state read here is thrown away and rawState is left as it was; only whether the read
        // succeeded is kept.
        ControllerSlots[i].connected = JournalReadGamepadState(i, &scratch) == StatusOk ? 1 : 0;
    }
    LogWrite(L"done\n");
    // A missing controller service is only logged; registration still returns StatusOk.
    if (!GamepadServiceAvailable()) {
        LogWrite(L"No controller library found: controllers are not read.\n");
    }
    return StatusOk;
}

Status InitializeInput() {
    LastStatus = RegisterInputDevices();
    if (LastStatus < 0) {
        return LastStatus;
    }
    // The labels are fixed, so a key rebound in the settings keeps its action's default label.
    SetBinding(ActionBindings.kForward, LowBits(Settings.kForward), "W");
    SetBinding(ActionBindings.kBackward, LowBits(Settings.kBackward), "S");
    SetBinding(ActionBindings.kLeft, LowBits(Settings.kLeft), "A");
    SetBinding(ActionBindings.kRight, LowBits(Settings.kRight), "D");
    SetBinding(ActionBindings.kSprint, LowBits(Settings.kSprint), "Shift");
    SetBinding(ActionBindings.kJump, LowBits(Settings.kJump), "Space");
    SetBinding(ActionBindings.kAction, LowBits(Settings.kAction), "E");
    return StatusOk;
}
