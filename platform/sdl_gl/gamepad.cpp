#include "platform/gamepad.h"

#include "platform/sdl_gl/sdl_controllers.h"

namespace {
// Controllers known not to be game controllers, so they are not examined again on every read.
constexpr int RejectedCapacity = 8;
// Device arrivals and removals not yet applied to the slots. Reads apply them in the order
// they happened, so a controller plugged in while a slot was taken does not move into that
// slot because its owner was unplugged before the next read. Changes past the capacity are
// dropped and left to the sweep that follows.
constexpr int ChangeCapacity = 32;

struct GamepadSlotEntry {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
    uint32_t packetNumber = 0;
    GamepadState last; // the state the packet number belongs to
};

struct DeviceChange {
    bool added = false;
    SDL_JoystickID instance = -1;
};

struct GamepadService {
    bool started = false;
    bool failed = false;
    GamepadSlotEntry slots[GamepadSlotCount];
    SDL_JoystickID rejected[RejectedCapacity] = {};
    int rejectedCount = 0;
    int rejectedNext = 0;
    DeviceChange changes[ChangeCapacity];
    int changeCount = 0;
};

GamepadService Gamepads;

// Called by SDL as each event is queued, in the order the devices came and went.
int WatchDevices(void*, SDL_Event* event) {
    DeviceChange change;
    if (event->type == SDL_CONTROLLERDEVICEADDED) {
        change = {true, SDL_JoystickGetDeviceInstanceID(event->cdevice.which)};
    } else if (event->type == SDL_JOYDEVICEREMOVED) {
        change = {false, event->jdevice.which};
    } else {
        return 1;
    }
    if (Gamepads.changeCount < ChangeCapacity) {
        Gamepads.changes[Gamepads.changeCount++] = change;
    }
    return 1;
}

bool Start() {
    if (!Gamepads.started && !Gamepads.failed) {
        Gamepads.started = StartSdlControllers();
        Gamepads.failed = !Gamepads.started;
        if (Gamepads.started) {
            SDL_AddEventWatch(WatchDevices, nullptr);
        }
    }
    return Gamepads.started;
}

GamepadSlotEntry* SlotOf(SDL_JoystickID instance) {
    for (GamepadSlotEntry& slot : Gamepads.slots) {
        if (slot.controller != nullptr && slot.instance == instance) {
            return &slot;
        }
    }
    return nullptr;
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

void Empty(GamepadSlotEntry& slot) {
    SDL_GameControllerClose(slot.controller);
    slot.controller = nullptr;
    slot.instance = -1;
}

// Opens the controller of a device index into the lowest free slot; false when no slot is
// free. A device that is no game controller is remembered and passed over from then on.
bool Place(int device, SDL_JoystickID instance) {
    GamepadSlotEntry* slot = FreeSlot();
    if (slot == nullptr) {
        return false;
    }
    SDL_GameController* controller =
        SDL_IsGameController(device) ? SDL_GameControllerOpen(device) : nullptr;
    if (controller == nullptr) {
        Reject(instance);
        return true;
    }
    slot->controller = controller;
    slot->instance = instance;
    ++slot->packetNumber;
    return true;
}

// The device index of a joystick still plugged in, or -1.
int DeviceOf(SDL_JoystickID instance) {
    const int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device) {
        if (SDL_JoystickGetDeviceInstanceID(device) == instance) {
            return device;
        }
    }
    return -1;
}

void ApplyChanges() {
    for (int i = 0; i < Gamepads.changeCount; ++i) {
        const DeviceChange& change = Gamepads.changes[i];
        GamepadSlotEntry* slot = SlotOf(change.instance);
        if (!change.added) {
            if (slot != nullptr) {
                Empty(*slot);
            }
            continue;
        }
        const int device = slot == nullptr ? DeviceOf(change.instance) : -1;
        if (device >= 0) {
            Place(device, change.instance);
        }
    }
    Gamepads.changeCount = 0;
}

// Applies the arrivals and removals in their order, then sweeps up what they do not cover:
// controllers plugged in before the service started or whose changes were lost. A connected
// controller never changes slot; a new one takes the lowest slot free when it came.
void RefreshSlots() {
    ApplyChanges();
    for (GamepadSlotEntry& slot : Gamepads.slots) {
        if (slot.controller != nullptr && !SDL_GameControllerGetAttached(slot.controller)) {
            Empty(slot);
        }
    }
    const int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
        if (instance < 0 || SlotOf(instance) != nullptr || Rejected(instance)) {
            continue;
        }
        if (!Place(device, instance)) {
            return;
        }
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

// Starts nothing itself: false only once a read has found that SDL's controllers cannot start.
bool GamepadServiceAvailable() {
    return !Gamepads.failed;
}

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
