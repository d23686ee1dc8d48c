#pragma once
// The transitions of a tracked key or button: press and release reports, and the roll-over
// at the end of every frame that moves this frame's states on.
#include "input/input_state.h"

// Up, Released or Pressed become Pressed with a new press time; Held stays Held (auto-repeat).
void PressButton(KeyBinding& record);
// Released, without press time.
void ReleaseButton(KeyBinding& record);
// Pressed becomes Held and Released becomes Up, for the mouse buttons then the keyboard keys.
void RollOverInput();
// The same for a controller slot's sixteen buttons, triggers included.
void RollOverController(ControllerSlot& slot);
// The buttons' part of the frame's end: the mouse buttons and keyboard keys, then the buttons
// of each connected controller slot in slot order.
void RollOverButtons();
// The end of every frame: the mouse's motion totals, then RollOverButtons.
void RollOverFrameInput();
