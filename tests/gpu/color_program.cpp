/*
 * Builds the drawing tests' GL program and sets up the shared vertex array's two attributes to
 * match it. Each stage's source gets the version line and the shared constant block put in front.
 * The two stages are linked and the program is made current. A compile failure only prints the
 * log. A link failure prints its log and returns false before anything is made current or set up.
 */
#include "gpu/color_program.h"

#include <cstdio>

#include "platform/sdl_gl/gl_shared.h"

namespace {
constexpr const char* ConstantsBlock = R"(
layout(std140, binding = 0) uniform DrawConstants {
    mat4 world;
    mat4 view;
    mat4 projection;
    vec4 tint;
};
)";

// Position is multiplied as a row vector, so world applies first and projection last.
constexpr const char* VertexSource = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 0) out vec4 vertexColor;
void main() {
    gl_Position = vec4(position, 1.0) * world * view * projection;
    vertexColor = color;
}
)";

constexpr const char* PixelSource = R"(
layout(location = 0) in vec4 vertexColor;
layout(location = 0) out vec4 pixel;
void main() {
    pixel = vertexColor * tint;
}
)";

GLuint CompileStage(GLenum stage, const char* body) {
    // The version line must come first. The block goes before each body so that both stages see
    // the same constants at binding 0.
    const char* parts[] = {"#version 450\n", ConstantsBlock, body};
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "test shader: %s\n", log);
    }
    return shader;
}
} // namespace

bool UseColorProgram() {
    const GLuint program = glCreateProgram();
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, VertexSource);
    const GLuint pixel = CompileStage(GL_FRAGMENT_SHADER, PixelSource);
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "test program: %s\n", log);
        return false;
    }
    glUseProgram(program);

    const GLuint vertexArray = SharedVertexArray();
    glVertexArrayAttribFormat(vertexArray, 0, 3, GL_FLOAT, GL_FALSE, 0);
    // Colour is four floats starting at byte 12, right after position's three floats (3 x 4
    // bytes). Both attributes read from buffer binding 0.
    glVertexArrayAttribFormat(vertexArray, 1, 4, GL_FLOAT, GL_FALSE, 12);
    glVertexArrayAttribBinding(vertexArray, 0, 0);
    glVertexArrayAttribBinding(vertexArray, 1, 0);
    glEnableVertexArrayAttrib(vertexArray, 0);
    glEnableVertexArrayAttrib(vertexArray, 1);
    // Returns false when the shared vertex array is 0, though the program is still left current.
    return vertexArray != 0;
}
