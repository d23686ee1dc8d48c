#pragma once
// A private X server for tests whose sources cannot see X11's headers (they clash with the
// system's own names): started on a free display and made the process's DISPLAY.
#include <cstdint>

// Starts Xvfb with a screen of the given size; false when it cannot start.
bool StartTestDisplay(int width, int height);
void StopTestDisplay();
// Moves the pointer by a relative amount through the X test extension, and waits until the
// server has taken it.
void MoveTestPointerBy(int dx, int dy);
// The colour (red, green, blue) at (x, y) of the screen, from the top-left corner.
bool ReadScreenPixel(int x, int y, uint8_t rgb[3]);
