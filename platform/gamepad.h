#pragma once
// Four game-controller slots with the state layout of Windows' controller
// interface: a packet number that changes with the state, a 16-bit button word, triggers
// 0..255 and sticks -32768..32767 with y positive up.
#include <cstdint>

#include "platform/status.h"

struct GamepadState {
    uint32_t packetNumber = 0;
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
};

inline constexpr uint32_t GamepadSlotCount = 4;
inline constexpr Status GamepadNotConnected = StatusFromError(1167); // device not connected

// False when the system has no controller service (on Windows: no XInput library); every
// slot then reads as not connected.
bool GamepadServiceAvailable();

// Fills state for user index 0..3: 0 when a controller is in the slot, GamepadNotConnected
// (with state zeroed) when the slot is empty or the index is out of range. A controller takes
// the lowest slot that was free at the moment it was plugged in and keeps it until it is
// unplugged. A null state gives StatusInvalidArgument.
Status ReadGamepadState(uint32_t userIndex, GamepadState* state);
