// Where the top of the picture lies: the clip-space origin for the bound target, the viewport
// and read-back rows of the window's bottom-up framebuffer, and the clip y of the top row for
// drawing that makes its own clip coordinates (the text).
#include "platform/sdl_gl/gl_shared.h"
#include "platform/sdl_gl/gpu_objects.h"

#include <cstring>
#include <utility>

uint32_t WindowRows(const GpuTexture& backBuffer) {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(backBuffer.device->window, &width, &height);
    return height > 0 ? static_cast<uint32_t>(height) : backBuffer.desc.height;
}

bool FitWindowTarget(GpuContext& context, const GpuTexture& backBuffer) {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(backBuffer.device->window, &width, &height);
    const float scaleX = width > 0 && backBuffer.desc.width > 0
                             ? static_cast<float>(width) / static_cast<float>(backBuffer.desc.width)
                             : 1.0f;
    const float scaleY =
        height > 0 && backBuffer.desc.height > 0
            ? static_cast<float>(height) / static_cast<float>(backBuffer.desc.height)
            : 1.0f;
    const uint32_t rows = WindowRows(backBuffer);
    const bool changed = scaleX != context.windowScaleX || scaleY != context.windowScaleY ||
                         rows != context.targetHeight;
    context.windowScaleX = scaleX;
    context.windowScaleY = scaleY;
    context.targetHeight = rows;
    return changed;
}

void ApplyTargetOrientation(GpuContext& context, bool window, uint32_t height) {
    // Clip control flips y and, with it, which winding counts as front facing, so clockwise
    // front faces hold with either origin.
    if (context.windowTarget != window || context.targetHeight == 0) {
        glClipControl(window ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    }
    context.windowTarget = window;
    context.targetHeight = height;
}

// Mesa breaks a tie (an edge through a pixel centre) toward the picture's bottom with either
// clip origin, where Direct3D's top-left rule breaks it toward the top. Raising the picture by
// one step of the sub-pixel grid that vertices snap to moves every tied edge just above its
// centre and every edge one step below a centre onto it, so exactly the tied pixels change
// sides. GL's rows run upward on the window and downward in targets of our own.
float ViewportRowY(const GpuContext& context, const Viewport& viewport) {
    if (!context.windowTarget) {
        return viewport.y - context.tieStep;
    }
    return static_cast<float>(context.targetHeight) - viewport.y - viewport.height +
           context.tieStep;
}

float SubpixelStep() {
    GLint bits = 0;
    glGetIntegerv(GL_SUBPIXEL_BITS, &bits);
    return bits > 0 && bits < 24 ? 1.0f / static_cast<float>(1 << bits) : 0.0f;
}

void ReadWindowRows(uint32_t windowHeight, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                    uint8_t* rgba) {
    const size_t rowBytes = size_t{width} * 4;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadnPixels(static_cast<GLint>(x), static_cast<GLint>(windowHeight - y - height),
                  static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                  GL_UNSIGNED_BYTE, static_cast<GLsizei>(rowBytes * height), rgba);
    // GL hands the bottom row first; swap rows in place so the top row comes first.
    for (uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = rgba + size_t{top} * rowBytes;
        uint8_t* b = rgba + size_t{bottom} * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i) {
            std::swap(a[i], b[i]);
        }
    }
}

float PictureTopClipY() {
    GLint origin = GL_LOWER_LEFT;
    glGetIntegerv(GL_CLIP_ORIGIN, &origin);
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // An upper-left origin puts +1 on row 0, a lower-left one on the last row.
    const bool plusOnRowZero = origin == GL_UPPER_LEFT;
    const bool topRowFirst = framebuffer != 0;
    return plusOnRowZero == topRowFirst ? 1.0f : -1.0f;
}
