#pragma once
// Pixels of the picture that the X server of DISPLAY shows.
#include <cstdint>

// The colour at (x, y) of the root window, from the top-left corner; false when the
// server cannot be reached.
bool ReadScreenPixel(int x, int y, uint8_t rgb[3]);
