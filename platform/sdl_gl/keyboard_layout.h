#pragma once
// What the active keyboard layout puts on the keys; backend-internal. Read once per layout and
// read again after the layout changes.
#include <SDL.h>

#include <cstdint>

// Forgets what was read of the layout; called when the layout changes.
void ForgetKeyboardLayout();

// The virtual-key code of a key of the main block (digits, letters and punctuation) on the
// active layout; VirtualKeyNone for the other keys.
uint16_t LayoutVirtualKey(SDL_Scancode scancode);

// True when the layout's right Alt key is AltGr (the X server's third-level shift), which
// Windows reports as left Ctrl plus right Alt.
bool RightAltIsAltGr();
