#include "graphics/blending.h"

#include "graphics/graphics_context.h"

void UseBlendingFor(GpuContext* context, float alpha) {
    GraphicsContextRecord& g = GraphicsContext;
    // Without the opaque state (it could not be made) everything blends, as it always may.
    GpuBlendState* wanted =
        alpha >= 1.0f && g.opaqueBlendState != nullptr ? g.opaqueBlendState : g.blendState;
    if (wanted != g.boundBlendState) {
        BindBlendState(context, wanted, nullptr, 0xFFFFFFFF);
        g.boundBlendState = wanted;
    }
}
