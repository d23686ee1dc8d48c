#pragma once
// Keeps what SDL's X connection has waiting cheap to pump; backend-internal.
//
// SDL's X11 event pump scans every waiting event for each key release it handles (to find
// auto-repeat), makes one event of its own for each pointer movement, and reads all that the
// server has sent each time it scans. Input arriving faster than that feeds itself: the waiting
// events pile up without bound and the pump never returns. When more than a few screens' worth
// of events wait, the waiting events are gone through once, where they wait, and the ones that
// carry nothing SDL would report are made into events SDL passes over:
// - XInput2's raw motion, while the pointer-motion service reads it on a connection of its own
//   (pointer_motion.h), which counts every movement;
// - of a run of pointer positions with no other input between them, all but the last (the last
//   carries the whole movement since the position before the run);
// - a key release followed within 2 ms by a press of the same key, which SDL takes for
//   auto-repeat and drops itself once it has scanned for it.
// Every other key, button and wheel event, and every event that is not input, keeps its place
// and its count, so SDL reports the same keys, buttons and wheel turns in the same order.
#include <SDL.h>

// Pumps SDL's events once, thinning the X backlog before and during the pump.
void PumpSdlEventsBounded(SDL_Window* window);
