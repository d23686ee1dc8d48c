#pragma once
// The body of one frame, after its messages were handled: the one definition of the frame's
// step order, run by the entry's loop and by the benchmarks of whole frames.

// Ticks the frame clock, begins the frame, runs the simulation's step while the game runs,
// renders, calls afterRender (when given; the benchmarks draw extra work there), updates the
// pause sheet, dumps the frame for a replay that asks, presents, writes the status line in
// debug mode and rolls the frame's input over.
void RunFrame(void (*afterRender)() = nullptr);
