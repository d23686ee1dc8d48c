#pragma once
// The pointer's own relative motion, read from the windowing system beside SDL; backend-internal.
//
// SDL makes mouse motion out of every pointer position it learns, also of those that change
// because the window moved, was resized or went full screen under a still pointer (Wayland), and
// it drops raw motion that repeats the one before within a millisecond (X11). While the cursor
// is confined, the mouse reports therefore come from here instead: XInput2's raw motion on an X
// connection of this service's own, or the compositor's relative-pointer protocol on Wayland.
// Nothing is thinned on the way: every unit the device reports is counted once.
#include <SDL.h>

#include <cstdint>

// Starts reading for the windowing system the window lives on; without a reader (no XInput2,
// no relative-pointer protocol, another system) SDL's motion events are used as before.
void StartPointerMotion(SDL_Window* window);
void StopPointerMotion();
// True while a reader runs: SDL's motion events then carry nothing the reports need.
bool PointerMotionIsRead();
// Reads what has arrived without waiting; the whole units moved since the last call (fractions
// are carried to the next), false when there were none.
bool TakePointerMotion(int32_t* dx, int32_t* dy);
