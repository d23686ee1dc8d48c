#pragma once
// The dimming sheet over the whole window while the game is paused.

// Lays black at a quarter opacity over everything drawn so far, through the alpha-blend state.
void DrawPauseSheet();
