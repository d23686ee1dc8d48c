#pragma once
// Screen-space lines of a given thickness and rectangle outlines built from them, drawn
// through the shared buffers in pixels from the window's centre, y upward.
#include "math/matrices.h"

// A band thickness pixels wide centred on the segment from (x1, y1) to (x2, y2), shaded from
// startColor at the start to endColor at the end and ending exactly at the two points.
void DrawLine2D(float thickness, float x1, float y1, float x2, float y2, Float4 startColor,
                Float4 endColor, Float4 tint);

// The outline of the rectangle from (x, y) to (x + width, y + height), thickness pixels wide
// and centred on its edges: the horizontal edges run over the corners and the vertical ones
// stop at them, so every pixel of the outline is drawn once.
void DrawRectOutline2D(float width, float height, float x, float y, float thickness, Float4 color,
                       Float4 tint);
