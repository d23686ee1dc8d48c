#pragma once
// Reading key and button records that are reached through the input tables' pointers. A slot
// of a table that was never filled reads as a button that is up.
#include "input/input_state.h"

inline ButtonState StateOf(const KeyBinding* binding) {
    return binding != nullptr ? binding->state : Up;
}

inline bool IsDown(const KeyBinding* binding) {
    return StateOf(binding) != Up;
}
