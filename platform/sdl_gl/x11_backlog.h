#pragma once
// Keeps the X events waiting in SDL's X connection few; backend-internal.
//
// SDL's X11 event pump scans every waiting event for each key release it handles (to find
// auto-repeat), and reads all that the server has sent each time it does. Input arriving faster
// than that scan ends feeds itself: the waiting events pile up without bound and the pump never
// returns. When more than a few screens' worth of events wait, the input among them is thinned:
// every event that is not input is kept in order; of the keys and buttons only the last event
// of each is kept, so every key and button ends where the user left it; pointer motion but the
// last, and the XInput2 reports (raw motion among them), are dropped.
#include <SDL.h>

// Pumps SDL's events once, thinning the X backlog before and during the pump.
void PumpSdlEventsBounded(SDL_Window* window);
