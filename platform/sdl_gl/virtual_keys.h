#pragma once
// Windows virtual-key codes for SDL's keys; backend-internal.
#include <SDL.h>

#include <cstdint>

inline constexpr uint16_t VirtualKeyNone = 0xFF; // a key without a virtual-key code

// The virtual-key code of a key: the keys of the main block follow the keyboard layout (as on
// Windows), every other key its position; the keypad's digits follow Num Lock,
// and Shift turns them back into the navigation keys while Num Lock is on.
uint16_t VirtualKeyOf(const SDL_Keysym& key);

// The code of a key by its position on a US keyboard; VirtualKeyNone for keys without one.
uint16_t PositionalVirtualKey(SDL_Scancode scancode);
