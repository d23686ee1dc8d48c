#pragma once
// A virtual game controller through SDL's virtual joystick API, with every button and axis of
// SDL's controller layout; the test holds it open to set its values.
#include <SDL.h>

struct VirtualPad {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
};

// Plugs in a pad with both triggers at rest (the bottom of their raw range). Of the
// game-controller type SDL maps it by itself; of another type it is a plain joystick that needs
// a mapping from elsewhere, and it carries a USB vendor and product of no known device, as a
// real one would.
VirtualPad Attach(const char* name, SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER);
// Unplugs the pad; nothing for a pad never attached or already detached.
void Detach(VirtualPad& pad);
void SetButton(const VirtualPad& pad, SDL_GameControllerButton button, bool down);
void SetAxis(const VirtualPad& pad, SDL_GameControllerAxis axis, int16_t value);
