#pragma once
// Starting SDL's game-controller service, shared by the raw-input and gamepad services;
// backend-internal.
#include "platform/sdl_gl/sdl_video.h"

// Starts the game-controller service (SDL counts the starts). Controllers are read whether or
// not a window has the focus, and their buttons are numbered by position (A at the bottom).
inline bool StartSdlControllers() {
    ApplySdlHints();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}
