// Where the top of the picture lies in clip space, for drawing that makes its own clip
// coordinates instead of taking them from the system's matrices.
#include "platform/sdl_gl/gl_shared.h"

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
