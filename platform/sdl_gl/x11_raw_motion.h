#pragma once
// XInput2 raw pointer motion on an X connection of its own; backend-internal (see
// pointer_motion.h). The raw events report the device's own counts before acceleration and
// before the pointer is clamped to the screen or a confining window.
#include <X11/Xlib.h>

// Opens a second connection to the display's server and asks it for the raw motion of every
// pointer; false when the server has no XInput2.
bool StartX11RawMotion(Display* display);
void StopX11RawMotion();
bool X11RawMotionRuns();
// The major opcode of XInput2's events (the server's, so the same on every connection) while the
// reader runs; 0 otherwise.
int X11XInputOpcode();
// Adds the motion of the events that have arrived to *dx and *dy, without waiting.
void ReadX11RawMotion(double* dx, double* dy);
