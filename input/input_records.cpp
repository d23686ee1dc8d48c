#include "input/input_state.h"

// All constant-initialised, so they hold their start values before any constructor runs;
// BuildInputTables and BuildControllerSlot fill them among the records built before the entry.
constinit ActionBindingsRecord ActionBindings;
constinit KeyBinding EscapeKey;
constinit MouseButtonRecords MouseRecords;
constinit FixedKeyRecords FixedKeys;
constinit std::array<KeyBinding*, 3> MouseButtons{};
constinit std::array<KeyBinding*, 17> KeyboardKeys{};
constinit std::array<ControllerSlot, GamepadSlotCount> ControllerSlots;
