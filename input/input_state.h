#pragma once
// Per-frame states of every tracked key and button, and the controller slots.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/gamepad.h"

enum ButtonState : uint8_t {
    Up = 0,       // not pressed
    Pressed = 1,  // went down during the current frame
    Held = 2,     // down, and already down at the end of an earlier frame
    Released = 3, // went up during the current frame
};

enum ButtonKind : uint8_t {
    Key = 0,
    MouseButton = 1,
    ControllerButton = 2,
};

// One tracked key or button.
struct KeyBinding {
    ButtonState state = Up;
    ButtonKind kind = Key;
    int32_t pressTime = -1; // process clock (ms) at the last press; -1 when not pressed
    const char* name = "";  // fixed label; nothing draws it
    uint16_t code = 0;      // virtual key, mouse release flag, or controller button bit
    uint16_t downCode = 0;  // mouse press flag; 0 otherwise
};

// A key or button counts as down in every state but Up, also in the frame of its release.
inline bool IsDown(const KeyBinding& binding) {
    return binding.state != Up;
}

struct StickAxis {
    float Total = 0.0f;
    float Previous = 0.0f;
    float Delta = 0.0f;
};

// Positions of the buttons in a controller slot's list.
enum ControllerButtonIndex : uint8_t {
    LeftTriggerButton = 0,
    RightTriggerButton = 1,
    LeftBumperButton = 2,
    RightBumperButton = 3,
    LeftStickButton = 4,
    RightStickButton = 5,
    AButton = 6,
    BButton = 7,
    XButton = 8,
    YButton = 9,
    DPadUpButton = 10,
    DPadDownButton = 11,
    DPadLeftButton = 12,
    DPadRightButton = 13,
    StartButton = 14,
    BackButton = 15,
};

inline constexpr size_t ControllerButtonCount = 16;

struct ControllerSlot {
    GamepadState rawState;                                    // state of the last poll
    std::array<KeyBinding*, ControllerButtonCount> buttons{}; // in ControllerButtonIndex order
    StickAxis rightX;
    StickAxis leftX;
    StickAxis rightY; // positive up
    StickAxis leftY;  // positive up
    uint8_t rightTrigger = 0;
    uint8_t leftTrigger = 0;
    std::array<KeyBinding, ControllerButtonCount> records{};
    uint8_t index = 0;     // controller user index polled by this slot
    uint8_t connected = 0; // true when the last poll succeeded
};

// The records of the three mouse buttons.
struct MouseButtonRecords {
    KeyBinding left;
    KeyBinding middle;
    KeyBinding right;
};

// The keyboard records that are not action bindings; EscapeKey is a record of its own.
struct FixedKeyRecords {
    KeyBinding enter;
    KeyBinding shift; // left Shift
    KeyBinding ctrl;  // left Ctrl
    KeyBinding alt;   // left Alt
    KeyBinding space;
    std::array<KeyBinding, 4> blank; // no key, no label
};

// The seven configurable actions, in the order of their configuration keys.
struct ActionBindingsRecord {
    KeyBinding kForward;
    KeyBinding kBackward;
    KeyBinding kLeft;
    KeyBinding kRight;
    KeyBinding kSprint;
    KeyBinding kJump;
    KeyBinding kAction;
};

extern ActionBindingsRecord ActionBindings;
extern KeyBinding EscapeKey;
extern MouseButtonRecords MouseRecords;
extern FixedKeyRecords FixedKeys;
extern std::array<KeyBinding*, 3> MouseButtons;  // left, middle, right
extern std::array<KeyBinding*, 17> KeyboardKeys; // in the keyboard table's order
extern std::array<ControllerSlot, GamepadSlotCount> ControllerSlots;
