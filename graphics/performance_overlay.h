#pragma once
// The panel in the bottom-right corner: the frame rate with its bar, the process's CPU usage
// with its bar and a graph of its history, and its memory use.
#include "graphics/overlay_figures.h"

// Draws the panel with (x, y) as its bottom-right corner in screen space (pixels from the
// window's centre, y upward), sampling the CPU usage once. Expects the screen-space state
// bound (depth testing off, the plain program); text drawing leaves its own program and
// vertex buffer bound behind it.
void DrawPerformanceOverlay(float x, float y);

// The figures the last DrawPerformanceOverlay sampled and showed.
extern OverlayFigures ShownOverlayFigures;
// Draws the panel as DrawPerformanceOverlay does, with the given figures and without
// sampling: a second panel in one frame (a benchmark's) leaves the CPU history as it is.
void DrawOverlayFigures(const OverlayFigures& figures, float x, float y);
