#include "platform/sdl_gl/gl_context_check.h"

#include <SDL.h>

bool GlContextIsCurrent() {
    // SDL answers null (without failing) when its video subsystem is not running.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentContext() != nullptr;
}
