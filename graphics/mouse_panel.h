#pragma once
// The mouse panel: three buttons in the colours of their states over a grey body.
#include "graphics/hud_shapes.h"

inline constexpr HudElement MouseLeftButtonElement{0.100f, -0.050f, 0.0075f, 0.010f};
inline constexpr HudElement MouseMiddleButtonElement{0.110f, -0.050f, 0.0035f, 0.010f};
inline constexpr HudElement MouseRightButtonElement{0.120f, -0.050f, 0.0075f, 0.010f};
// Ends 0.004 below the buttons.
inline constexpr HudElement MouseBodyElement{0.110f, -0.0775f, 0.028f, 0.0235f};

// Draws the panel with its origin at (x, y) HUD pixels: left, middle and right button, then
// the body.
void DrawMousePanel(float x, float y);
