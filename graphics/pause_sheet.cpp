/*
 * Dims the window while paused: depth testing off, the plain program bound, then one window-sized
 * rectangle of translucent black.
 */
#include "graphics/pause_sheet.h"

#include "graphics/draw_primitives.h"
#include "graphics/graphics_context.h"
#include "graphics/shader_programs.h"
#include "services/settings.h"

void DrawPauseSheet() {
    BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthDisabledState, 1);
    BindShaderProgram(PlainProgram);
    // From the bottom-left corner in the centred screen space: the integer halves, negated.
    const int32_t width = Settings.WindowWidth;
    const int32_t height = Settings.WindowHeight;
    // Integer halving rounds toward zero; for a width of 1281 the rectangle starts at -640 and
    // reaches 641.
    DrawRect2D(static_cast<float>(width), static_cast<float>(height),
               static_cast<float>(-(width / 2)), static_cast<float>(-(height / 2)),
               Float4{0.0f, 0.0f, 0.0f, 0.25f}, Float4{1.0f, 1.0f, 1.0f, 1.0f});
}
