#pragma once
// The game state's transitions while the loop runs: Escape toggles between Running and
// Paused. GameState itself is a process-wide value of the shell.

// Applies this frame's transition to GameState: EscapeKey reading Pressed turns Running into
// Paused and Paused into Running; Held, Released and Up change nothing, nor does any other
// state. True when the frame is dimmed, that is when the state was Paused on entry (the
// frame that resumes is still dimmed; the frame that pauses is not).
bool UpdateGameState();
