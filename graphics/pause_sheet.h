#pragma once
// The pause step of the frame: the game state's transition, and the dimming sheet over the
// whole window while paused.

// Runs the transition of Escape (UpdateGameState) and, in a dimmed frame, lays black at a
// quarter opacity over everything drawn so far, through the alpha-blend state.
void UpdatePause();
