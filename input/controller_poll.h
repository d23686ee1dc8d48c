#pragma once
// Reading one controller slot: buttons, triggers and stick deflections past the dead zone.
#include "input/input_state.h"

// Reads the slot's controller. On failure the slot reads as not connected and keeps its
// deltas, trigger values and button states. On success each stick's deflection past the dead
// zone (a quarter of full deflection) is added to its totals, rescaled so the dead zone's edge
// gives 0 and full deflection 1, and the deltas become this poll's deflection; any non-zero
// trigger value presses its trigger record.
void PollController(ControllerSlot& slot);
