#pragma once
// Controllers attached through SDL's virtual joystick API, and the frame steps the input tests
// run around them: the message drain that hands input reports to the input handler and the
// end-of-frame roll-overs. No display is needed.
#include <vector>

#include "platform/raw_input.h"
#include "platform/sdl_gl/sdl_video.h"

// A virtual joystick the test holds open to set its values.
struct VirtualPad {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
};

// Starts SDL's video on its dummy driver and builds the input tables and the four controller
// slots; false when SDL does not start.
bool SetUpInputWithoutDisplay();

// Attaches a virtual joystick with every button and axis of SDL's controller layout. Of the
// game-controller type SDL maps it by itself; of another type it is a plain joystick that
// needs a mapping from elsewhere, and it carries a USB vendor and product of no known device
// as a real one would. Triggers start at rest.
VirtualPad AttachPad(const char* name, SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER);
// Closes the test's handle and unplugs the joystick; nothing for a pad never attached.
void DetachPad(VirtualPad& pad);
void SetPadButton(const VirtualPad& pad, int button, bool down);
void SetPadAxis(const VirtualPad& pad, int axis, int16_t value);

// Takes every pending message as the frame loop's drain does, handing input messages to the
// input handler; returns the controller changes the HID reports carried.
std::vector<RawControllerChange> DrainMessages();
// The end of a frame: the keyboard and mouse roll-over, then each connected slot's.
void EndInputFrame();
