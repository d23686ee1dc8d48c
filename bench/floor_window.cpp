// The floor the program's frame is measured against: a bare SDL2 window with an OpenGL 4.5
// core context that clears colour and depth and swaps, nothing else.
//   floor_window WIDTH HEIGHT [HZ]
// HZ > 0 paces the swaps to that many a second by sleeping to the next beat, as the program
// does where the driver cannot pace; 0 (the default) swaps as fast as it can.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "paced_swap.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    const int width = atoi(argv[1]);
    const int height = atoi(argv[2]);
    const int hertz = argc > 3 ? atoi(argv[3]) : 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, width, height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    glClearColor(0.0f, 0.2f, 0.4f, 0.0f);
    glClearDepth(1.0);
    const uint64_t origin = MonotonicNs();
    const uint64_t period = hertz > 0 ? 1000000000ull / static_cast<uint64_t>(hertz) : 0;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                return 0;
            }
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (period > 0) {
            SleepToNextBeat(origin, period);
        }
        SDL_GL_SwapWindow(window);
    }
}
