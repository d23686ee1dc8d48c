/*
 * Helpers for input tests that run without a display. SetUpInputWithoutDisplay must come first: it
 * starts SDL and builds the tables and slots the input handler uses. AttachPad adds a virtual
 * joystick and keeps its handle and instance id for the setters and DetachPad. DrainMessages takes
 * every pending message, hands each input message to HandleRawInput and returns the controller
 * changes its HID reports carried. EndInputFrame then rolls the frame over.
 */
#include "platform/virtual_pads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "input/button_states.h"
#include "input/input_tables.h"
#include "input/raw_input_handler.h"

bool SetUpInputWithoutDisplay() {
    // Set before SDL starts its video, so that the dummy driver is the one chosen; the 1 replaces
    // any driver already named.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!EnsureSdlVideo()) {
        return false;
    }
    BuildInputTables();
    for (ControllerSlot& slot : ControllerSlots) {
        BuildControllerSlot(slot);
    }
    return true;
}

VirtualPad AttachPad(const char* name, SDL_JoystickType type) {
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
    // A device index, valid only for the open call; the instance id read after it is what
    // DetachPad matches on.
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(device, 0) << SDL_GetError();
    pad.joystick = SDL_JoystickOpen(device);
    EXPECT_NE(pad.joystick, nullptr) << SDL_GetError();
    pad.instance = SDL_JoystickInstanceID(pad.joystick);
    // A virtual trigger at rest sits at the bottom of its raw range.
    SetPadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, INT16_MIN);
    SetPadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, INT16_MIN);
    return pad;
}

void DetachPad(VirtualPad& pad) {
    if (pad.joystick == nullptr) {
        return;
    }
    SDL_JoystickClose(pad.joystick);
    // Each device index is checked against the instance id, since indices can change as joysticks
    // come and go.
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
        if (SDL_JoystickGetDeviceInstanceID(device) == pad.instance) {
            SDL_JoystickDetachVirtual(device);
        }
    }
    // With the handle cleared, a second call returns at once.
    pad.joystick = nullptr;
}

void SetPadButton(const VirtualPad& pad, int button, bool down) {
    SDL_JoystickSetVirtualButton(pad.joystick, button, down ? 1 : 0);
}

void SetPadAxis(const VirtualPad& pad, int axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(pad.joystick, axis, value);
}

std::vector<RawControllerChange> DrainMessages() {
    constexpr uint32_t headerSize = sizeof(RawInputHeader);
    std::vector<RawControllerChange> changes;
    WindowMessage message;
    // Messages that are not input are dropped here without reaching HandleRawInput.
    while (PeekWindowMessage(&message)) {
        if (message.message != WindowMessageInput) {
            continue;
        }
        RawInputReport report;
        uint32_t size = sizeof report;
        // Only a read that returns the full size and a HID report yields a change; other input
        // messages still go to the handler below but add nothing to the result.
        if (ReadRawInputReport(message.lParam, &report, &size, headerSize) == size &&
            report.header.type == RawInputTypeHid) {
            // Each HID report is expected to carry exactly one RawControllerChange of exactly its
            // size.
            EXPECT_EQ(report.data.hid.count, 1u);
            EXPECT_EQ(report.data.hid.sizeHid, sizeof(RawControllerChange));
            RawControllerChange change;
            // Copied out byte by byte, so rawData needs no alignment for RawControllerChange.
            std::memcpy(&change, report.data.hid.rawData, sizeof change);
            changes.push_back(change);
        }
        HandleRawInput(message);
    }
    return changes;
}

void EndInputFrame() {
    // The keyboard and mouse first, then only connected slots; a disconnected slot is left as it
    // is.
    RollOverInput();
    for (ControllerSlot& slot : ControllerSlots) {
        if (slot.connected) {
            RollOverController(slot);
        }
    }
}
