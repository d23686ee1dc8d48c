/*
 * Plugs virtual joysticks into SDL for tests, sets their buttons and axes, and unplugs them.
 * Attach opens the device it adds and keeps both the open handle and its instance id; the setters
 * write through that handle. Detach closes the handle, then finds the device again by instance id,
 * since SDL's device indices need not stay where they were when it was attached.
 */
#include "platform/virtual_pad.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

VirtualPad Attach(const char* name, SDL_JoystickType type) {
    SDL_VirtualJoystickDesc desc;
    // Zeroing leaves every field not set below at 0, the vendor and product of a game-controller
    // pad among them.
    std::memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    if (type != SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
        desc.vendor_id = 0x1209; // the open-hardware vendor's test product
        desc.product_id = 0x0001;
    }
    VirtualPad pad;
    // SDL returns the new device's index here, or a negative number on failure.
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(device, 0) << SDL_GetError();
    pad.joystick = SDL_JoystickOpen(device);
    EXPECT_NE(pad.joystick, nullptr) << SDL_GetError();
    pad.instance = SDL_JoystickInstanceID(pad.joystick);
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, INT16_MIN);
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, INT16_MIN);
    return pad;
}

void Detach(VirtualPad& pad) {
    if (pad.joystick == nullptr) {
        return;
    }
    SDL_JoystickClose(pad.joystick);
    // Every index is checked, so the device is found wherever it now sits among the joysticks.
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
        if (SDL_JoystickGetDeviceInstanceID(device) == pad.instance) {
            SDL_JoystickDetachVirtual(device);
        }
    }
    // Clearing the handle makes a second Detach return at once.
    pad.joystick = nullptr;
}

void SetButton(const VirtualPad& pad, SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(pad.joystick, button, down ? 1 : 0);
}

void SetAxis(const VirtualPad& pad, SDL_GameControllerAxis axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(pad.joystick, axis, value);
}
