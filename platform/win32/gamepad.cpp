// Controller slots through XInput 9.1.0: the system's slot numbering and state layout.
#include "platform/gamepad.h"

#include <windows.h>

// Needs the types of windows.h.
#include <xinput.h>

Status ReadGamepadState(uint32_t userIndex, GamepadState* state) {
    if (state == nullptr) {
        return StatusInvalidArgument;
    }
    *state = GamepadState{};
    if (userIndex >= GamepadSlotCount) {
        return GamepadNotConnected;
    }
    XINPUT_STATE read{};
    const DWORD result = XInputGetState(userIndex, &read);
    if (result != ERROR_SUCCESS) {
        return StatusFromError(static_cast<int32_t>(result));
    }
    state->packetNumber = read.dwPacketNumber;
    state->buttons = read.Gamepad.wButtons;
    state->leftTrigger = read.Gamepad.bLeftTrigger;
    state->rightTrigger = read.Gamepad.bRightTrigger;
    state->thumbLX = read.Gamepad.sThumbLX;
    state->thumbLY = read.Gamepad.sThumbLY;
    state->thumbRX = read.Gamepad.sThumbRX;
    state->thumbRY = read.Gamepad.sThumbRY;
    return StatusOk;
}
