#pragma once
// Windows virtual-key codes for SDL's keys; backend-internal.
#include <SDL.h>

#include <cstdint>

inline constexpr uint16_t VirtualKeyNone = 0xFF; // a key without a virtual-key code

// The virtual-key code of a key: letters follow the keyboard layout (as on the original
// platform), every other key its position; the keypad follows Num Lock.
uint16_t VirtualKeyOf(const SDL_Keysym& key);
