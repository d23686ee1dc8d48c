#pragma once
// A virtual game controller through SDL's virtual joystick API, with every button and axis of
// SDL's controller layout; the test holds it open to set its values.
#include <SDL.h>

struct VirtualPad {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
};

// Plugs in a pad with both triggers at rest (the bottom of their raw range).
VirtualPad Attach(const char* name);
// Unplugs the pad; nothing for a pad never attached or already detached.
void Detach(VirtualPad& pad);
void SetButton(const VirtualPad& pad, SDL_GameControllerButton button, bool down);
void SetAxis(const VirtualPad& pad, SDL_GameControllerAxis axis, int16_t value);
