#pragma once
// The compositor's relative-pointer protocol on SDL's Wayland connection, through an event
// queue of its own; backend-internal (see pointer_motion.h). Relative motion is the pointer
// device's own movement, sent to the client the pointer is over (or locked to); a window moved,
// resized or made full screen under a still pointer sends none.
struct wl_display;

// Binds the seat's pointer and its relative pointer; false when the compositor has no
// relative-pointer protocol.
bool StartWaylandRelativeMotion(wl_display* display);
void StopWaylandRelativeMotion();
bool WaylandRelativeMotionRuns();
// Adds the motion of the events that have arrived to *dx and *dy, without waiting.
void ReadWaylandRelativeMotion(double* dx, double* dy);
