#pragma once
// The frame steps the controller tests run around virtual pads: setting up input without a
// display, the message drain that hands input reports to the input handler, and the
// end-of-frame roll-overs.
#include <vector>

#include "platform/raw_input.h"

// Starts SDL's video on its dummy driver and builds the input tables and the four controller
// slots; false when SDL does not start.
bool SetUpInputWithoutDisplay();

// Takes every pending message as the frame loop's drain does, handing input messages to the
// input handler; returns the controller changes the HID reports carried.
std::vector<RawControllerChange> DrainMessages();
// The end of a frame: the keyboard and mouse roll-over, then each connected slot's.
void EndInputFrame();
