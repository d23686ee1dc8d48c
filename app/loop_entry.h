#pragma once
// The values the frame loop starts from: set by the entry just before its loop, and by the
// benchmarks that run the program's frames in a process of their own.

// The player's start (PlacePlayerAtStart), the camera's focus tracking on, and GameState
// Running.
void SetLoopEntryValues();
