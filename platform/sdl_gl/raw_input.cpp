#include "platform/sdl_gl/sdl_video.h"

bool TranslateSdlInputEvent(const SDL_Event&, WindowMessage*) {
    return false;
}
