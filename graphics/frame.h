#pragma once
// The steps that draw one frame: BeginFrame before the simulation steps, RenderFrame after.
#include <cstdint>

#include "platform/status.h"

// Clears the colour target to (0.0, 0.2, 0.4, 0.0) and the depth target to 1.0, then binds
// the three draw buffers again (text drawing may have replaced them). Returns 0.
Status BeginFrame();

// A mouse readout's position along one axis, in the text's pixels from the top-left corner:
// the integer half of the window's size (truncated) plus the offset.
float ReadoutPosition(int32_t windowSize, int32_t offset);

// Text drawing leaves its own vertex input and program bound: binds the draw buffers' vertex
// input and the plain program again.
void RebindAfterText();

// Draws the frame: the scene with depth testing through the scene program (marker, wall,
// cubes, player, ground lines), then without depth through the plain program the HUD, the two
// mouse readouts and the overlay. Ends with depth testing off and the plain program bound.
// Everything drawn is where the simulation left it (the marker turns in its step), so the
// frame's delta is not needed here.
void RenderFrame(double delta);
