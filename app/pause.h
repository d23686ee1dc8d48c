#pragma once
// The pause step of the frame: the game state's transition, and the dimming sheet over the
// whole window while paused.

// Runs the transition of Escape (UpdateGameState) and, in a dimmed frame, draws the pause
// sheet (DrawPauseSheet).
void UpdatePause();
