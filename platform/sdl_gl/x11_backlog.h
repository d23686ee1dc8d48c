#pragma once
// Keeps what SDL's X connection has waiting cheap to pump; backend-internal.
//
// SDL's X11 event pump scans every waiting event for each key release it handles (to find
// auto-repeat), and reads all that the server has sent each time it does. Input arriving faster
// than that scan ends feeds itself: the waiting events pile up and each scan takes longer. When
// more than a few screens' worth of events wait, they are held back here, in order, and SDL is
// handed a batch at a time: a marker event after each batch tells when SDL has handled it, and
// the next batch goes in then, ahead of whatever SDL read from the server meanwhile (which is
// held back in turn). The pump still ends only once everything that arrived is handled.
//
// While they are held, what SDL would pass over is dropped, and nothing else: XInput2's raw
// motion and raw buttons (the pointer-motion service reads the raw motion on a connection of its
// own, see pointer_motion.h, which counts every movement), the pointer's positions while the
// mouse is relative, and the releases of the wheel's buttons. Of a run of positions while it is
// not relative, with nothing else held between them, only the last is kept: it carries the whole
// movement since the one before the run. Every key, button and wheel notch, and every event that
// is not input, keeps its place and its count. Beyond 131072 held events (26 MB) the newest wait
// in SDL's queue, still in order, and are scanned as before.
#include <SDL.h>

// Pumps SDL's events once, thinning the X backlog before and during the pump.
void PumpSdlEventsBounded(SDL_Window* window);
