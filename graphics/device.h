#pragma once
// The second graphics start-up stage: the device, the swap chain on the main window, the
// colour and depth targets and the pipeline states every drawing step uses.
#include "graphics/graphics_context.h"
#include "platform/status.h"

// Fills GraphicsContext and binds the targets, the viewport, the depth-enabled state and
// the blend state. 0, or the failing step's status after its failure has been reported;
// every step's status is also left in LastStatus.
Status InitializeD3D11();
// Leaves full-screen, releases the swap chain, the device, its context and the two views,
// then runs ReleaseFiles. The states and buffers live until the process ends.
void CleanD3D11();
