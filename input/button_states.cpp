/*
 * Moves button records through Up, Pressed, Held and Released. Press and release reports change a
 * record at once. RollOverFrameInput at the frame's end advances the mouse, keyboard and
 * connected-controller records, so Pressed and Released each last one frame before becoming Held
 * or Up.
 */
#include "input/button_states.h"

#include "services/journal.h"
#include "services/mouse_motion.h"

namespace {
void RollOver(KeyBinding& record) {
    if (record.state == Pressed) {
        record.state = Held;
    } else if (record.state == Released) {
        record.state = Up;
        record.pressTime = -1;
    }
}
} // namespace

void PressButton(KeyBinding& record) {
    // Only Held is skipped; a second press on a Pressed or Released record restarts it with a new
    // press time.
    if (record.state == Held) {
        return;
    }
    record.state = Pressed;
    record.pressTime = JournalProcessClockMs();
}

void ReleaseButton(KeyBinding& record) {
    record.state = Released;
    record.pressTime = -1;
}

void RollOverInput() {
    for (KeyBinding* record : MouseButtons) {
        RollOver(*record);
    }
    for (KeyBinding* record : KeyboardKeys) {
        RollOver(*record);
    }
}

void RollOverController(ControllerSlot& slot) {
    for (KeyBinding* record : slot.buttons) {
        RollOver(*record);
    }
}

void RollOverButtons() {
    RollOverInput();
    for (ControllerSlot& slot : ControllerSlots) {
        if (slot.connected) {
            RollOverController(slot);
        }
    }
}

void RollOverFrameInput() {
    RollOverMouseMotion();
    RollOverButtons();
}
