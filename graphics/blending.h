#pragma once
// Blending only where it can change a pixel. A draw whose colours all have alpha 1 (its
// vertices' and its tint's) gives exactly its source colour through the alpha-blend state, so
// it goes through a state with blending off, which the rasterizer runs faster; a translucent
// draw keeps the alpha-blend state. Each draw states the alpha of its colours before it is
// issued, and the state is bound only when it changes.
#include "platform/gpu.h"

// alpha: the smallest alpha among the draw's vertex colours, times its tint's alpha.
void UseBlendingFor(GpuContext* context, float alpha);
