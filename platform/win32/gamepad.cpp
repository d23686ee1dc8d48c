// Controller slots through XInput: the system's slot numbering and state layout. The library
// is loaded when first needed, the newest present of xinput1_4, xinput1_3 and xinput9_1_0, so
// that a machine without any of them still runs the program, without controllers.
#include "platform/gamepad.h"

#include <windows.h>

// Needs the types of windows.h.
#include <xinput.h>

namespace {
using GetStateFunction = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

struct XInputLibrary {
    bool tried = false;
    GetStateFunction getState = nullptr;
};
XInputLibrary XInput;

GetStateFunction XInputGetStateFunction() {
    if (!XInput.tried) {
        XInput.tried = true;
        const wchar_t* const names[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"};
        for (const wchar_t* name : names) {
            const HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (library == nullptr) {
                continue;
            }
            const FARPROC function = GetProcAddress(library, "XInputGetState");
            if (function != nullptr) {
                XInput.getState =
                    reinterpret_cast<GetStateFunction>(reinterpret_cast<void (*)()>(function));
                break;
            }
            FreeLibrary(library);
        }
    }
    return XInput.getState;
}
} // namespace

bool GamepadServiceAvailable() {
    return XInputGetStateFunction() != nullptr;
}

Status ReadGamepadState(uint32_t userIndex, GamepadState* state) {
    if (state == nullptr) {
        return StatusInvalidArgument;
    }
    *state = GamepadState{};
    const GetStateFunction getState = XInputGetStateFunction();
    if (userIndex >= GamepadSlotCount || getState == nullptr) {
        return GamepadNotConnected;
    }
    XINPUT_STATE read{};
    const DWORD result = getState(userIndex, &read);
    if (result != ERROR_SUCCESS) {
        return StatusFromError(static_cast<int32_t>(result));
    }
    state->packetNumber = read.dwPacketNumber;
    state->buttons = read.Gamepad.wButtons;
    state->leftTrigger = read.Gamepad.bLeftTrigger;
    state->rightTrigger = read.Gamepad.bRightTrigger;
    state->thumbLX = read.Gamepad.sThumbLX;
    state->thumbLY = read.Gamepad.sThumbLY;
    state->thumbRX = read.Gamepad.sThumbRX;
    state->thumbRY = read.Gamepad.sThumbRY;
    return StatusOk;
}
