// The limit the program's frame is measured against: a bare SDL2 + OpenGL 4.5 window that
// draws the picture of a captured steady frame (bench/frame_capture.h) with the fewest draws.
// Consecutive draws of one kind, primitive class and state become one draw: every vertex
// carries the number of its original draw, whose constants the vertex stage reads from a
// storage buffer, with the arithmetic of the program's own stages in the same order; strings
// of one atlas and colour are one draw. Blending is on only for draws that can change a pixel
// by it (text, and colours with alpha below 1). The window has the program's framebuffer, its
// alpha left as drawn (the capture's picture holds it so); nothing else runs before the swap,
// the window being opaque by its visual (depth 24 on the benchmark's Xvfb).
//   limit_frame CAPTURE [HZ]      draws until ended; HZ > 0 paces the swaps as floor_window does
//   limit_frame CAPTURE --check   draws one frame, compares it with the captured picture and
//                                 prints how many pixels differ; exit 0 when none do
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame_capture.h"
#include "paced_swap.h"

namespace {
// Colour vertex stage. Each vertex picks its original draw's constants from the storage buffer at
// binding 0 by drawIndex. It applies world, then view, then projection, and multiplies the vertex
// colour by the tint. The buffer is filled from an array of CaptureConstants, so each element must
// be three row-major 4×4 float matrices followed by four floats: 208 bytes under std430.
const char* const ColorVertexSource = R"(#version 450
out gl_PerVertex { vec4 gl_Position; };
struct DrawConstants { mat4 world; mat4 view; mat4 projection; vec4 tint; };
layout(std430, row_major, binding = 0) readonly buffer Draws { DrawConstants draws[]; };
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in uint drawIndex;
layout(location = 0) out vec4 outColor;
void main() {
    gl_Position = draws[drawIndex].projection *
                  (draws[drawIndex].view * (draws[drawIndex].world * vec4(position, 1.0)));
    outColor = color * draws[drawIndex].tint;
}
)";

// The tint is already applied per vertex, so the interpolated colour is written unchanged.
const char* const ColorPixelSource = R"(#version 450
layout(location = 0) in vec4 color;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = color;
}
)";

// Maps pixel coordinates to clip space: with viewportSize 1600×900, pixel (800, 450) becomes (0,
// 0) and pixel (0, 0) becomes (-1, 1). topY scales the vertical result, so 1 keeps row 0 at the
// top and -1 would put it at the bottom. Locations 0 and 1 are set once in Prepare because every
// string must share them.
const char* const TextVertexSource = R"(#version 450
layout(location = 0) in vec2 pixel;
layout(location = 1) in vec2 atlasCoord;
layout(location = 0) uniform vec2 viewportSize;
layout(location = 1) uniform float topY;
out vec2 texCoord;
void main() {
    vec2 ndc = vec2(pixel.x * 2.0 / viewportSize.x - 1.0, 1.0 - pixel.y * 2.0 / viewportSize.y);
    gl_Position = vec4(ndc.x, ndc.y * topY, 0.0, 1.0);
    texCoord = atlasCoord;
}
)";

// The atlas is a single-channel R8 texture, so its red channel is the glyph coverage that scales
// the string colour's alpha.
const char* const TextPixelSource = R"(#version 450
layout(binding = 0) uniform sampler2D atlas;
layout(location = 2) uniform vec4 color;
in vec2 texCoord;
out vec4 fragColor;
void main() {
    fragColor = vec4(color.rgb, color.a * texture(atlas, texCoord).r);
}
)";

// One draw of the limit: a range of the index buffer of its kind, and the state it needs.
struct Run {
    // Chooses the program and vertex array the run is drawn with.
    CaptureKind kind;
    GLenum mode;
    // Index into Limit::atlases; it is read only for text runs but still compared when runs are
    // joined.
    uint32_t atlas;
    // Held by value so a following draw can be joined by comparing bytes.
    float textColor[4];
    // The captured state with blend replaced by Translucent's verdict.
    CaptureState state;
    // Indices drawn, including every restart index inserted between joined strips.
    GLsizei count;
    // Byte offset of the run's first index in its kind's index buffer, handed to glDrawElements as
    // the pointer argument.
    uintptr_t firstByte;
};

// Compiles both stages and links them. A stage that fails to compile only prints its log; the
// failed link then makes the function return 0. Prepare treats 0 as failure.
GLuint Program(const char* vertex, const char* pixel) {
    auto stage = [](GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[2048] = {};
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            std::fprintf(stderr, "limit_frame: a stage does not compile:\n%s\n", log);
        }
        return shader;
    };
    const GLuint program = glCreateProgram();
    const GLuint v = stage(GL_VERTEX_SHADER, vertex);
    const GLuint p = stage(GL_FRAGMENT_SHADER, pixel);
    glAttachShader(program, v);
    glAttachShader(program, p);
    glLinkProgram(program);
    // The shaders are only flagged for deletion here and stay alive while attached to the linked
    // program.
    glDeleteShader(v);
    glDeleteShader(p);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE ? program : 0;
}

// Modes whose primitives run on from one index to the next. Joining two such draws needs the
// restart index between them, or the second would connect to the first. List modes join without
// one.
bool StripMode(GLenum mode) {
    return mode == GL_LINE_STRIP || mode == GL_TRIANGLE_STRIP || mode == GL_LINE_LOOP ||
           mode == GL_TRIANGLE_FAN;
}

// Text is always blended because glyph coverage changes alpha. Colour vertices are seven floats
// (xyz, rgba), so index 6 and every seventh float after it is an alpha. For example, vertex alpha
// 1.0 with tint alpha 0.5 gives 0.5 and turns blending on. A draw with no vertices stays opaque.
bool Translucent(const CapturedDraw& draw) {
    if (draw.kind == CaptureKind::Text) {
        return true;
    }
    for (size_t v = 6; v < draw.vertices.size(); v += 7) {
        if (draw.vertices[v] * draw.constants.tint[3] < 1.0f) {
            return true;
        }
    }
    return false;
}

void Toggle(GLenum capability, uint32_t on) {
    if (on != 0) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

// Sets every captured field, not only those that changed, so the result does not depend on which
// run came before. The one polygon-offset flag covers both fill and line primitives.
void ApplyState(const CaptureState& s) {
    Toggle(GL_BLEND, s.blend);
    glBlendFuncSeparate(s.blendFactors[0], s.blendFactors[1], s.blendFactors[2], s.blendFactors[3]);
    glBlendEquationSeparate(s.blendEquations[0], s.blendEquations[1]);
    Toggle(GL_DEPTH_TEST, s.depthTest);
    glDepthFunc(s.depthFunc);
    glDepthMask(s.depthMask != 0 ? GL_TRUE : GL_FALSE);
    Toggle(GL_CULL_FACE, s.cull);
    glCullFace(s.cullMode);
    glFrontFace(s.frontFace);
    Toggle(GL_POLYGON_OFFSET_FILL, s.polygonOffset);
    Toggle(GL_POLYGON_OFFSET_LINE, s.polygonOffset);
    glPolygonOffset(s.offsetFactor, s.offsetUnits);
    Toggle(GL_DEPTH_CLAMP, s.depthClamp);
    Toggle(GL_SCISSOR_TEST, s.scissor);
    glScissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
    Toggle(GL_LINE_SMOOTH, s.lineSmooth);
    glLineWidth(s.lineWidth);
}

// Everything DrawFrame needs. The atlases are indexed by Run::atlas, and the runs are kept in the
// capture's draw order.
struct Limit {
    GLuint colorProgram = 0;
    GLuint textProgram = 0;
    GLuint colorArray = 0;
    GLuint textArray = 0;
    std::vector<GLuint> atlases;
    std::vector<Run> runs;
};

// Builds the buffers and the runs from the capture.
bool Prepare(const FrameCapture& capture, Limit* limit) {
    limit->colorProgram = Program(ColorVertexSource, ColorPixelSource);
    limit->textProgram = Program(TextVertexSource, TextPixelSource);
    if (limit->colorProgram == 0 || limit->textProgram == 0) {
        return false;
    }
    for (const CaptureAtlas& atlas : capture.atlases) {
        GLuint texture = 0;
        // Atlas rows are tightly packed single bytes, so unpack alignment drops to 1 (a 13-texel
        // row is 13 bytes, not 16) and goes back to the GL default of 4 afterwards.
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        glTextureStorage2D(texture, 1, GL_R8, atlas.width, atlas.height);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage2D(texture, 0, 0, 0, atlas.width, atlas.height, GL_RED, GL_UNSIGNED_BYTE,
                            atlas.texels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        limit->atlases.push_back(texture);
    }
    // Colour vertices: position, colour and draw number; text vertices: pixel and atlas
    // coordinate. One index buffer each; strips are cut by the restart index.
    struct ColorVertex {
        float position[3];
        float color[4];
        uint32_t drawIndex;
    };
    struct TextVertex {
        float pixel[2];
        float atlasCoord[2];
    };
    std::vector<ColorVertex> colorVertices;
    std::vector<TextVertex> textVertices;
    // One entry per colour draw, in order. A draw's position in this array is the drawIndex its
    // vertices carry.
    std::vector<CaptureConstants> constants;
    std::vector<uint32_t> colorIndices;
    std::vector<uint32_t> textIndices;
    // Points at the first string's uniforms. Every later string must match it in all bytes before
    // color.
    const CaptureTextUniforms* textUniforms = nullptr;
    for (const CapturedDraw& draw : capture.draws) {
        CaptureState state = draw.state;
        // Overriding blend before the comparison lets draws whose captured blend flag differs
        // still join when neither needs blending.
        state.blend = Translucent(draw) ? 1u : 0u;
        const bool text = draw.kind == CaptureKind::Text;
        std::vector<uint32_t>& indices = text ? textIndices : colorIndices;
        Run* last = limit->runs.empty() ? nullptr : &limit->runs.back();
        // A draw joins the previous run only if kind, mode, atlas, text colour and the full state
        // are byte-equal. Otherwise it starts a new run, even if a matching run exists earlier.
        const bool joins =
            last != nullptr && last->kind == draw.kind && last->mode == draw.mode &&
            last->atlas == draw.atlas &&
            std::memcmp(last->textColor, draw.text.color, sizeof draw.text.color) == 0 &&
            std::memcmp(&last->state, &state, sizeof state) == 0;
        if (!joins) {
            // A new run starts where its kind's index buffer ends: with 120 indices already there,
            // firstByte is 480.
            limit->runs.push_back(Run{
                draw.kind,
                draw.mode,
                draw.atlas,
                {draw.text.color[0], draw.text.color[1], draw.text.color[2], draw.text.color[3]},
                state,
                0,
                indices.size() * sizeof(uint32_t)});
            last = &limit->runs.back();
        } else if (StripMode(draw.mode)) {
            // Joined strips, loops and fans are cut with the fixed restart index for 32-bit
            // indices, and that index counts toward the run.
            indices.push_back(0xFFFFFFFFu);
            ++last->count;
        }
        if (text) {
            // The text program takes viewportSize and topY once for all strings, so strings with
            // differing values cannot share it and Prepare fails.
            if (textUniforms != nullptr &&
                std::memcmp(textUniforms, &draw.text, offsetof(CaptureTextUniforms, color)) != 0) {
                std::fprintf(stderr, "limit_frame: strings drawn to different viewports\n");
                return false;
            }
            textUniforms = &draw.text;
            const auto base = static_cast<uint32_t>(textVertices.size());
            // Text vertices are four floats each: pixel x, y and atlas u, v. Any trailing floats
            // that do not fill a vertex are dropped.
            for (size_t v = 0; v + 4 <= draw.vertices.size(); v += 4) {
                TextVertex vertex{};
                std::memcpy(vertex.pixel, &draw.vertices[v], 4 * sizeof(float));
                textVertices.push_back(vertex);
            }
            // Indices are rebased onto the shared vertex buffer: with 40 text vertices already
            // stored, index 2 becomes 42.
            for (uint32_t index : draw.indices) {
                indices.push_back(base + index);
            }
        } else {
            const auto base = static_cast<uint32_t>(colorVertices.size());
            const auto number = static_cast<uint32_t>(constants.size());
            constants.push_back(draw.constants);
            for (size_t v = 0; v + 7 <= draw.vertices.size(); v += 7) {
                ColorVertex vertex{};
                // Position and colour are adjacent in ColorVertex, so all seven floats are copied
                // in one go.
                std::memcpy(vertex.position, &draw.vertices[v], 7 * sizeof(float));
                vertex.drawIndex = number;
                colorVertices.push_back(vertex);
            }
            for (uint32_t index : draw.indices) {
                indices.push_back(base + index);
            }
        }
        // Runs for the following draws are extended through last, which points into runs. No run
        // is pushed between here and the next lookup, so the pointer stays valid.
        last->count += static_cast<GLsizei>(draw.indices.size());
    }
    // Immutable storage with no access flags: the data is fixed at creation. An empty array still
    // gets 4 bytes because storage needs a non-zero size.
    auto makeBuffer = [](const void* data, size_t bytes) {
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(bytes > 0 ? bytes : 4), data, 0);
        return buffer;
    };
    const GLuint colorBuffer =
        makeBuffer(colorVertices.data(), colorVertices.size() * sizeof(ColorVertex));
    const GLuint colorIndexBuffer =
        makeBuffer(colorIndices.data(), colorIndices.size() * sizeof(uint32_t));
    const GLuint constantBuffer =
        makeBuffer(constants.data(), constants.size() * sizeof(CaptureConstants));
    // The constants stay bound to binding 0 for the program's lifetime, which is why the buffer
    // name is not kept in Limit.
    glBindBufferRange(GL_SHADER_STORAGE_BUFFER, 0, constantBuffer, 0,
                      static_cast<GLsizeiptr>(constants.size() * sizeof(CaptureConstants)));
    glCreateVertexArrays(1, &limit->colorArray);
    glVertexArrayVertexBuffer(limit->colorArray, 0, colorBuffer, 0, sizeof(ColorVertex));
    // The index buffer belongs to the vertex array, so binding the array in DrawFrame is enough to
    // select the right indices.
    glVertexArrayElementBuffer(limit->colorArray, colorIndexBuffer);
    glVertexArrayAttribFormat(limit->colorArray, 0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribFormat(limit->colorArray, 1, 4, GL_FLOAT, GL_FALSE, 12);
    glVertexArrayAttribIFormat(limit->colorArray, 2, 1, GL_UNSIGNED_INT, 28);
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glVertexArrayAttribBinding(limit->colorArray, attribute, 0);
        glEnableVertexArrayAttrib(limit->colorArray, attribute);
    }
    const GLuint textBuffer =
        makeBuffer(textVertices.data(), textVertices.size() * sizeof(TextVertex));
    const GLuint textIndexBuffer =
        makeBuffer(textIndices.data(), textIndices.size() * sizeof(uint32_t));
    glCreateVertexArrays(1, &limit->textArray);
    glVertexArrayVertexBuffer(limit->textArray, 0, textBuffer, 0, sizeof(TextVertex));
    glVertexArrayElementBuffer(limit->textArray, textIndexBuffer);
    glVertexArrayAttribFormat(limit->textArray, 0, 2, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribFormat(limit->textArray, 1, 2, GL_FLOAT, GL_FALSE, 8);
    for (GLuint attribute = 0; attribute < 2; ++attribute) {
        glVertexArrayAttribBinding(limit->textArray, attribute, 0);
        glEnableVertexArrayAttrib(limit->textArray, attribute);
    }
    // Set once, since the check above guarantees every string shares these values.
    if (textUniforms != nullptr) {
        glProgramUniform2f(limit->textProgram, 0, textUniforms->viewportSize[0],
                           textUniforms->viewportSize[1]);
        glProgramUniform1f(limit->textProgram, 1, textUniforms->topY);
    }
    // Makes 0xFFFFFFFF, the value inserted between joined strips, restart primitives for
    // GL_UNSIGNED_INT indices.
    glEnable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    // Clip convention, viewport and depth range come from the capture once. ApplyState never
    // touches them, so they hold for every run.
    glClipControl(capture.clipOrigin, capture.clipDepthMode);
    glViewportIndexedf(0, capture.viewport[0], capture.viewport[1], capture.viewport[2],
                       capture.viewport[3]);
    glDepthRangeIndexed(0, capture.depthRange[0], capture.depthRange[1]);
    // Any GL error raised during preparation makes the capture count as undrawable.
    return glGetError() == GL_NO_ERROR;
}

// Clears colour and depth of the default framebuffer to the captured values, then issues one draw
// per run. State is reapplied only when a run's bytes differ from the last applied state, and
// program and array change only when the kind changes.
void DrawFrame(const FrameCapture& capture, const Limit& limit) {
    glClearNamedFramebufferfv(0, GL_COLOR, 0, capture.clearColor);
    glClearNamedFramebufferfv(0, GL_DEPTH, 0, &capture.clearDepth);
    const CaptureState* applied = nullptr;
    CaptureKind bound = CaptureKind::Color;
    for (size_t i = 0; i < limit.runs.size(); ++i) {
        const Run& run = limit.runs[i];
        if (applied == nullptr || std::memcmp(applied, &run.state, sizeof run.state) != 0) {
            ApplyState(run.state);
            applied = &run.state;
        }
        if (i == 0 || run.kind != bound) {
            const bool text = run.kind == CaptureKind::Text;
            glUseProgram(text ? limit.textProgram : limit.colorProgram);
            glBindVertexArray(text ? limit.textArray : limit.colorArray);
            bound = run.kind;
        }
        // Each text run may use a different atlas or colour, so both are set for every text run.
        if (run.kind == CaptureKind::Text) {
            glBindTextureUnit(0, limit.atlases[run.atlas]);
            glProgramUniform4fv(limit.textProgram, 2, 1, run.textColor);
        }
        glDrawElements(run.mode, run.count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(run.firstByte));
    }
}

// Pixels of the drawn frame that differ from the captured picture.
int Check(const FrameCapture& capture, const Limit& limit) {
    // Reads the back buffer right after drawing, before any swap, so the frame compared is exactly
    // the one just drawn.
    DrawFrame(capture, limit);
    std::vector<uint8_t> picture(capture.picture.size());
    // Pack alignment 1 keeps rows tightly packed, so the read-back has the same size as
    // capture.picture.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, capture.width, capture.height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    // VELMORA_LIMIT_PICTURE names a file for the drawn picture's raw RGBA rows, to find where
    // a difference lies.
    if (const char* dump = std::getenv("VELMORA_LIMIT_PICTURE"); dump != nullptr) {
        if (std::FILE* out = std::fopen(dump, "wb"); out != nullptr) {
            std::fwrite(picture.data(), 1, picture.size(), out);
            std::fclose(out);
        }
    }
    size_t differing = 0;
    int largest = 0;
    // A pixel counts once if any of its four channels differs. The largest difference is tracked
    // across all channels, including those of equal pixels.
    for (size_t p = 0; p + 4 <= picture.size(); p += 4) {
        bool differs = false;
        for (size_t c = 0; c < 4; ++c) {
            const int d = std::abs(int{picture[p + c]} - int{capture.picture[p + c]});
            differs = differs || d != 0;
            largest = d > largest ? d : largest;
        }
        differing += differs ? 1 : 0;
    }
    size_t draws = 0;
    // Draws with no indices are not counted, so the printed figure is the program's draws that
    // actually draw.
    for (const CapturedDraw& draw : capture.draws) {
        draws += draw.indices.empty() ? 0 : 1;
    }
    std::printf("limit frame: %zu draws where the program makes %zu; %zu of %zu pixels differ "
                "from the program's frame (largest channel difference %d)\n",
                limit.runs.size(), draws, differing, picture.size() / 4, largest);
    return differing == 0 ? 0 : 1;
}
} // namespace

// Modes: --list prints the capture's draws, --check draws one frame and compares it, and an
// optional HZ paces the endless loop. A missing capture or one that cannot be read exits with 2.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: limit_frame CAPTURE [HZ | --check]\n");
        return 2;
    }
    FrameCapture capture;
    if (!ReadFrameCapture(argv[1], &capture)) {
        std::fprintf(stderr, "limit_frame: %s is not a frame capture\n", argv[1]);
        return 2;
    }
    if (argc > 2 && std::strcmp(argv[2], "--list") == 0) {
        for (size_t i = 0; i < capture.draws.size(); ++i) {
            const CapturedDraw& d = capture.draws[i];
            const CaptureState& s = d.state;
            // The first colour is floats 3 to 6 of the first vertex, printed only when at least
            // seven floats exist; otherwise zeros are shown.
            std::printf("%3zu %s mode %u indices %zu blend %u (%x %x %x %x) depth %u cull %u "
                        "tint %g %g %g %g first colour %g %g %g %g text colour %g %g %g %g\n",
                        i, d.kind == CaptureKind::Text ? "text " : "color", d.mode,
                        d.indices.size(), s.blend, s.blendFactors[0], s.blendFactors[1],
                        s.blendFactors[2], s.blendFactors[3], s.depthTest, s.cull,
                        d.constants.tint[0], d.constants.tint[1], d.constants.tint[2],
                        d.constants.tint[3], d.vertices.size() > 6 ? d.vertices[3] : 0.0f,
                        d.vertices.size() > 6 ? d.vertices[4] : 0.0f,
                        d.vertices.size() > 6 ? d.vertices[5] : 0.0f,
                        d.vertices.size() > 6 ? d.vertices[6] : 0.0f, d.text.color[0],
                        d.text.color[1], d.text.color[2], d.text.color[3]);
            if (std::getenv("VELMORA_LIST_VERTICES") != nullptr && d.kind == CaptureKind::Color) {
                for (size_t v = 0; v + 7 <= d.vertices.size(); v += 7) {
                    std::printf("      %g %g %g\n", d.vertices[v], d.vertices[v + 1],
                                d.vertices[v + 2]);
                }
                // world is stored row-major, so elements 3, 7 and 11 are the translation and 0 and
                // 5 the x and y scale.
                std::printf("      world t %g %g %g scale %g %g; indices", d.constants.world[3],
                            d.constants.world[7], d.constants.world[11], d.constants.world[0],
                            d.constants.world[5]);
                for (uint32_t index : d.indices) {
                    std::printf(" %u", index);
                }
                std::printf("; state cull %u mode %x front %x scissor %u\n", s.cull, s.cullMode,
                            s.frontFace, s.scissor);
            }
        }
        return 0;
    }
    const bool check = argc > 2 && std::strcmp(argv[2], "--check") == 0;
    // A value atoi cannot read gives 0, which leaves the swaps unpaced.
    const int hertz = argc > 2 && !check ? std::atoi(argv[2]) : 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    // The program's framebuffer and context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window =
        SDL_CreateWindow("limit", 0, 0, capture.width, capture.height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "limit_frame: no window: %s\n", SDL_GetError());
        return 1;
    }
    // Swaps are not tied to the display's refresh. The only pacing is SleepToNextBeat.
    SDL_GL_SetSwapInterval(0);
    Limit limit;
    if (!Prepare(capture, &limit)) {
        std::fprintf(stderr, "limit_frame: the capture cannot be drawn\n");
        return 1;
    }
    if (check) {
        return Check(capture, limit);
    }
    // The capture's picture has no further use.
    std::vector<uint8_t>().swap(capture.picture);
    // Prepare has uploaded the vertices and indices. DrawFrame reads only the runs and the
    // capture's clear values, so these copies can be freed.
    for (CapturedDraw& draw : capture.draws) {
        std::vector<float>().swap(draw.vertices);
        std::vector<uint32_t>().swap(draw.indices);
    }
    const uint64_t origin = MonotonicNs();
    // The beat length in nanoseconds: 144 Hz gives 1000000000 / 144 = 6944444 ns.
    const uint64_t period = hertz > 0 ? 1000000000ull / static_cast<uint64_t>(hertz) : 0;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                return 0;
            }
        }
        DrawFrame(capture, limit);
        if (period > 0) {
            // Sleeping before the swap makes each swap land on a beat measured from origin,
            // whatever time the frame's draws took.
            SleepToNextBeat(origin, period);
        }
        SDL_GL_SwapWindow(window);
    }
}
