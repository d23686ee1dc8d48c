#include "input/input_state.h"

ActionBindingsRecord ActionBindings;
KeyBinding EscapeKey;
std::array<KeyBinding*, 3> MouseButtons{};
std::array<KeyBinding*, 17> KeyboardKeys{};
std::array<ControllerSlot, GamepadSlotCount> ControllerSlots;
