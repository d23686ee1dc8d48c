// The text tests' target on Linux: the GL test context. The GL font wrappers draw into the
// current context, so they take no device or context of their own.
#include "gpu/gl_test_context.h"
#include "gpu/test_surface.h"
#include "platform/sdl_gl/gl_shared.h"

namespace {
GlTestContext Gl;
}

bool StartTestSurface(int width, int height) {
    return StartGlTestContext(Gl, width, height);
}

void StopTestSurface() {
    StopGlTestContext(Gl);
}

void ClearTestSurface() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<uint8_t> ReadTestSurface() {
    return ReadFramebuffer(Gl);
}

GpuDevice* TestSurfaceDevice() {
    return nullptr;
}

GpuContext* TestSurfaceContext() {
    return nullptr;
}

void DrawTestTriangles(const void* vertices, uint32_t stride, uint32_t count, const void* constants,
                       uint32_t constantBytes) {
    GLuint buffers[2] = {};
    glCreateBuffers(2, buffers);
    glNamedBufferData(buffers[0], static_cast<GLsizeiptr>(stride) * count, vertices,
                      GL_STATIC_DRAW);
    glNamedBufferData(buffers[1], constantBytes, constants, GL_STATIC_DRAW);
    glVertexArrayVertexBuffer(SharedVertexArray(), 0, buffers[0], 0, static_cast<GLsizei>(stride));
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, buffers[1]);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    glFinish();
    glDeleteBuffers(2, buffers);
}
