/*
 * Fills the input records with their start values and links them into the lists the raw-input
 * handler walks. BuildInputTables resets every mouse, keyboard and action record to Up with no
 * code and points MouseButtons and KeyboardKeys at them. It then gives the mouse buttons and fixed
 * keys their codes and labels. BuildControllerSlot does the same for one slot from
 * ControllerButtonTable. The lists hold pointers into the global records, and the handler reads
 * every entry without a null check, so the lists must be built before it runs; the destroy
 * functions only null those pointers.
 */
#include "input/input_tables.h"

namespace {
struct ControllerButtonEntry {
    const char* label;
    uint16_t code; // the button bit; 0 for the triggers, which their values drive
};

// In ControllerButtonIndex order.
constexpr ControllerButtonEntry ControllerButtonTable[ControllerButtonCount] = {
    {"Left Trigger/L2", 0},      {"Right Trigger/R2", 0},   {"Left Bumper/L1", 0x0100},
    {"Right Bumper/R1", 0x0200}, {"Left Stick/L3", 0x0040}, {"Right Stick/R3", 0x0080},
    {"A/Cross", 0x1000},         {"B/Circle", 0x2000},      {"X/Square", 0x4000},
    {"Y/Triangle", 0x8000},      {"D-Pad Up", 0x0001},      {"D-Pad Down", 0x0002},
    {"D-Pad Left", 0x0004},      {"D-Pad Right", 0x0008},   {"Start", 0x0010},
    {"Back/Select", 0x0020},
};

// Spells out every field, so rebuilding a record also clears a state, press time or press flag
// left by an earlier run.
KeyBinding FreshRecord(ButtonKind kind) {
    KeyBinding record;
    record.state = Up;
    record.kind = kind;
    record.pressTime = -1;
    record.name = "";
    record.code = 0;
    record.downCode = 0;
    return record;
}
} // namespace

// Touches only code and label: state, pressTime and downCode stay, so rebinding a held key leaves
// it down.
void SetBinding(KeyBinding& record, uint16_t code, const char* label) {
    record.code = code;
    record.name = label;
}

void BuildInputTables() {
    MouseButtons.fill(nullptr);
    KeyboardKeys.fill(nullptr);

    MouseRecords.left = FreshRecord(MouseButton);
    MouseRecords.middle = FreshRecord(MouseButton);
    MouseRecords.right = FreshRecord(MouseButton);
    for (KeyBinding* key : {&FixedKeys.enter, &EscapeKey, &FixedKeys.shift, &FixedKeys.ctrl,
                            &FixedKeys.alt, &FixedKeys.space}) {
        *key = FreshRecord(Key);
    }
    // The blanks keep code 0, as do the action records until the input stage binds them, so a
    // keyboard report whose virtual key is 0 would press all of them.
    for (KeyBinding& blank : FixedKeys.blank) {
        blank = FreshRecord(Key);
    }
    for (KeyBinding* action :
         {&ActionBindings.kForward, &ActionBindings.kBackward, &ActionBindings.kLeft,
          &ActionBindings.kRight, &ActionBindings.kSprint, &ActionBindings.kJump,
          &ActionBindings.kAction}) {
        *action = FreshRecord(Key);
    }

    // A mouse record's code is the flag of its release, downCode the flag of its press.
    SetBinding(MouseRecords.left, 0x0002, "Left Mouse Button");
    // Set after SetBinding, because SetBinding leaves downCode alone.
    MouseRecords.left.downCode = 0x0001;
    SetBinding(MouseRecords.middle, 0x0020, "Middle Mouse Button");
    MouseRecords.middle.downCode = 0x0010;
    SetBinding(MouseRecords.right, 0x0008, "Right Mouse Button");
    MouseRecords.right.downCode = 0x0004;
    MouseButtons = {&MouseRecords.left, &MouseRecords.middle, &MouseRecords.right};

    // Six fixed keys, four blanks and seven actions make the 17 entries. HandleKeyboardInput tries
    // every entry, so two records sharing one code both change on the same report.
    KeyboardKeys = {&FixedKeys.enter,         &EscapeKey,
                    &FixedKeys.shift,         &FixedKeys.ctrl,
                    &FixedKeys.alt,           &FixedKeys.space,
                    &FixedKeys.blank[0],      &FixedKeys.blank[1],
                    &FixedKeys.blank[2],      &FixedKeys.blank[3],
                    &ActionBindings.kForward, &ActionBindings.kBackward,
                    &ActionBindings.kLeft,    &ActionBindings.kRight,
                    &ActionBindings.kSprint,  &ActionBindings.kJump,
                    &ActionBindings.kAction};

    SetBinding(FixedKeys.enter, 0x0D, "Enter");
    SetBinding(EscapeKey, 0x1B, "Escape");
    SetBinding(FixedKeys.shift, 0xA0, "Shift");
    SetBinding(FixedKeys.ctrl, 0xA2, "Ctrl");
    SetBinding(FixedKeys.alt, 0xA4, "Alt");
    SetBinding(FixedKeys.space, 0x20, "Space");
}

void DestroyInputTables() {
    MouseButtons.fill(nullptr);
    KeyboardKeys.fill(nullptr);
}

void BuildControllerSlot(ControllerSlot& slot) {
    slot.rawState = GamepadState{};
    slot.rightX = StickAxis{};
    slot.leftX = StickAxis{};
    slot.rightY = StickAxis{};
    slot.leftY = StickAxis{};
    slot.rightTrigger = 0;
    slot.leftTrigger = 0;
    slot.connected = 0;
    // buttons[i] points into this slot's own records, so a copy of a built slot would still point
    // at the original's records.
    for (size_t i = 0; i < ControllerButtonCount; ++i) {
        slot.records[i] = FreshRecord(ControllerButton);
        SetBinding(slot.records[i], ControllerButtonTable[i].code, ControllerButtonTable[i].label);
        slot.buttons[i] = &slot.records[i];
    }
}

// Only the list is emptied; the records, the flags and the index keep their values.
void DestroyControllerSlot(ControllerSlot& slot) {
    slot.buttons.fill(nullptr);
}
