// The text tests' target on Linux: the GL test context. The GL font wrappers draw into the
// current context, so they take no device or context of their own.
#include "gpu/gl_test_context.h"
#include "gpu/text_surface.h"

namespace {
GlTestContext Gl;
}

bool StartTextSurface(int width, int height) {
    return StartGlTestContext(Gl, width, height);
}

void StopTextSurface() {
    StopGlTestContext(Gl);
}

void ClearTextSurface() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<uint8_t> ReadTextSurface() {
    return ReadFramebuffer(Gl);
}

GpuDevice* TextSurfaceDevice() {
    return nullptr;
}

GpuContext* TextSurfaceContext() {
    return nullptr;
}
