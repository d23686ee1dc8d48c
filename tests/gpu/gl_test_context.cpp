/*
 * Brings up a GL 4.5 core context for tests on a private Xvfb display through a hidden SDL window,
 * tears it down again, and reads the back buffer into top-down RGBA bytes. StartGlTestContext must
 * succeed before drawing or reading. It also creates the vertex array that SharedVertexArray
 * returns in place of the device service's own. The Xvfb server and that vertex array are
 * file-level state shared by start and stop, so one context lives at a time.
 */
#include "gpu/gl_test_context.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "e2e/e2e_harness.h"
#include "platform/sdl_gl/gl_shared.h"

namespace {
// X headers are kept out of the tests: they define a macro named Status.
XvfbServer Server;
GLuint TestVertexArray = 0;
} // namespace

// The device service's shared vertex array, stood in for by the test.
GLuint SharedVertexArray() {
    return TestVertexArray;
}

bool StartGlTestContext(GlTestContext& gl, int width, int height) {
    if (!StartXvfb(Server)) {
        return false;
    }
    // DISPLAY must name this Xvfb before SDL_Init, or SDL's video driver would connect to whatever
    // display the environment names.
    setenv("DISPLAY", DisplayName(Server).c_str(), 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    // These attributes only affect windows and contexts created after them, so they come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window =
        SDL_CreateWindow("gpu test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        return false;
    }
    // The window is stored before the context is made, so StopGlTestContext can still destroy it
    // when context creation fails.
    gl.window = window;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        return false;
    }
    gl.context = context;
    gl.width = width;
    gl.height = height;
    glViewport(0, 0, width, height);
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CW);
    glCreateVertexArrays(1, &TestVertexArray);
    return true;
}

void StopGlTestContext(GlTestContext& gl) {
    if (gl.context != nullptr) {
        // The vertex array is deleted while its context still exists and is current.
        glDeleteVertexArrays(1, &TestVertexArray);
        TestVertexArray = 0;
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl.context));
        gl.context = nullptr;
    }
    if (gl.window != nullptr) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(gl.window));
        gl.window = nullptr;
    }
    SDL_Quit();
    StopXvfb(Server);
}

std::vector<uint8_t> ReadFramebuffer(const GlTestContext& gl) {
    // Four bytes per RGBA pixel, e.g. a width of 1600 gives 6400 bytes per row.
    const auto rowBytes = static_cast<size_t>(gl.width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(gl.height));
    // Waits for queued draws to finish so the read sees them.
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, gl.width, gl.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    // glReadPixels returns the bottom row first; with a height of 900, output row 0 takes GL row
    // 899.
    for (int row = 0; row < gl.height; ++row) {
        std::memcpy(&topDown[static_cast<size_t>(row) * rowBytes],
                    &bottomUp[static_cast<size_t>(gl.height - 1 - row) * rowBytes], rowBytes);
    }
    return topDown;
}
