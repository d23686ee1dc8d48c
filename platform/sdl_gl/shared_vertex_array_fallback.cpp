// Stands in for the device service's shared vertex array until that service is linked in:
// its own definition replaces this weak one. Remove this file once the device service exists.
#include "platform/sdl_gl/gl_shared.h"

__attribute__((weak)) GLuint SharedVertexArray() {
    return 0;
}
