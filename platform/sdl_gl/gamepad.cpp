#include "platform/gamepad.h"

#include "platform/sdl_gl/sdl_controllers.h"

namespace {
// Controllers known not to be game controllers, so they are not examined again on every read.
constexpr int RejectedCapacity = 8;

struct GamepadSlotEntry {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
    uint32_t packetNumber = 0;
    GamepadState last; // the state the packet number belongs to
};

struct GamepadService {
    bool started = false;
    bool failed = false;
    GamepadSlotEntry slots[GamepadSlotCount];
    SDL_JoystickID rejected[RejectedCapacity] = {};
    int rejectedCount = 0;
    int rejectedNext = 0;
};

GamepadService Gamepads;

bool Start() {
    if (!Gamepads.started && !Gamepads.failed) {
        Gamepads.started = StartSdlControllers();
        Gamepads.failed = !Gamepads.started;
    }
    return Gamepads.started;
}

bool InSlot(SDL_JoystickID instance) {
    for (const GamepadSlotEntry& slot : Gamepads.slots) {
        if (slot.controller != nullptr && slot.instance == instance) {
            return true;
        }
    }
    return false;
}

bool Rejected(SDL_JoystickID instance) {
    for (int i = 0; i < Gamepads.rejectedCount; ++i) {
        if (Gamepads.rejected[i] == instance) {
            return true;
        }
    }
    return false;
}

void Reject(SDL_JoystickID instance) {
    Gamepads.rejected[Gamepads.rejectedNext] = instance;
    Gamepads.rejectedNext = (Gamepads.rejectedNext + 1) % RejectedCapacity;
    if (Gamepads.rejectedCount < RejectedCapacity) {
        ++Gamepads.rejectedCount;
    }
}

GamepadSlotEntry* FreeSlot() {
    for (GamepadSlotEntry& slot : Gamepads.slots) {
        if (slot.controller == nullptr) {
            return &slot;
        }
    }
    return nullptr;
}

// Unplugged controllers free their slots; newly plugged ones take the lowest free slot. A
// connected controller never changes slot.
void RefreshSlots() {
    for (GamepadSlotEntry& slot : Gamepads.slots) {
        if (slot.controller != nullptr && !SDL_GameControllerGetAttached(slot.controller)) {
            SDL_GameControllerClose(slot.controller);
            slot.controller = nullptr;
            slot.instance = -1;
        }
    }
    const int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
        if (instance < 0 || InSlot(instance) || Rejected(instance)) {
            continue;
        }
        GamepadSlotEntry* slot = FreeSlot();
        if (slot == nullptr) {
            return;
        }
        SDL_GameController* controller =
            SDL_IsGameController(device) ? SDL_GameControllerOpen(device) : nullptr;
        if (controller == nullptr) {
            Reject(instance);
            continue;
        }
        slot->controller = controller;
        slot->instance = instance;
        ++slot->packetNumber;
    }
}

struct ButtonBit {
    SDL_GameControllerButton button;
    uint16_t bit;
};

constexpr ButtonBit ButtonBits[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
    {SDL_CONTROLLER_BUTTON_START, 0x0010},
    {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
    {SDL_CONTROLLER_BUTTON_A, 0x1000},
    {SDL_CONTROLLER_BUTTON_B, 0x2000},
    {SDL_CONTROLLER_BUTTON_X, 0x4000},
    {SDL_CONTROLLER_BUTTON_Y, 0x8000},
};

// SDL's triggers run 0..32767; the state's 0..255.
uint8_t Trigger(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    const int32_t value = SDL_GameControllerGetAxis(controller, axis);
    if (value <= 0) {
        return 0;
    }
    return static_cast<uint8_t>((value * 255 + 16383) / 32767);
}

// SDL's vertical axes grow downwards; the state's grow upwards. Full up (-32768) has no
// positive counterpart and becomes 32767.
int16_t Upwards(int16_t value) {
    return value == INT16_MIN ? INT16_MAX : static_cast<int16_t>(-value);
}

bool SameState(const GamepadState& a, const GamepadState& b) {
    return a.buttons == b.buttons && a.leftTrigger == b.leftTrigger &&
           a.rightTrigger == b.rightTrigger && a.thumbLX == b.thumbLX && a.thumbLY == b.thumbLY &&
           a.thumbRX == b.thumbRX && a.thumbRY == b.thumbRY;
}
} // namespace

Status ReadGamepadState(uint32_t userIndex, GamepadState* state) {
    if (state == nullptr) {
        return StatusInvalidArgument;
    }
    *state = GamepadState{};
    if (userIndex >= GamepadSlotCount || !Start()) {
        return GamepadNotConnected;
    }
    RefreshSlots();
    GamepadSlotEntry& slot = Gamepads.slots[userIndex];
    if (slot.controller == nullptr) {
        return GamepadNotConnected;
    }
    SDL_GameController* controller = slot.controller;
    GamepadState current;
    for (const ButtonBit& entry : ButtonBits) {
        if (SDL_GameControllerGetButton(controller, entry.button) != 0) {
            current.buttons = static_cast<uint16_t>(current.buttons | entry.bit);
        }
    }
    current.leftTrigger = Trigger(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    current.rightTrigger = Trigger(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    current.thumbLX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    current.thumbLY = Upwards(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    current.thumbRX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    current.thumbRY = Upwards(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    if (!SameState(current, slot.last)) {
        ++slot.packetNumber;
        slot.last = current;
    }
    current.packetNumber = slot.packetNumber;
    *state = current;
    return StatusOk;
}
