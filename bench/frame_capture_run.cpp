// Records one steady frame of the program as its draws (bench/frame_capture.h): the program's
// own start-up and loop run in this process until the scene has settled; for one frame the
// GL entry points that draw are replaced (libepoxy calls GL through pointers it exports), and
// each draw's vertices, indices, constants and states are read back from GL before the draw
// goes on as usual. The picture of that frame is read back before it is presented.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "frame_capture.h"
#include "gpu/gl_call_hook.h"

// The program's start-up in this process (bench/floor_compare_frame.cpp).
bool StartProgramInProcess();
// Drains the program's messages and runs one frame, handing afterRender to RunFrame; the capture
// passes StartCapturing and StopCapturing through it.
void RunProgramFrameOnce(void (*afterRender)());

namespace {
// Frames run before the captured one: the falling cubes have come to rest by then.
constexpr int SettleFrames = 400;

// The capture under construction, filled by the hooks and AtlasIndex and written once at the end.
FrameCapture Capture;
// Maps each GL texture name to its atlas index, so each atlas is read back once however many text
// draws use it.
std::map<GLuint, uint32_t> AtlasOfTexture;
// Capturing gates recording in the hooks. CaptureFailed is set by Record on an unexpected stride,
// and then CaptureSteadyFrame writes no file.
bool Capturing = false;
bool CaptureFailed = false;

// The entry points libepoxy held before the hooks went in; the hooks forward to them and
// StopCapturing puts them back.
decltype(epoxy_glDrawArrays) RealDrawArrays = nullptr;
decltype(epoxy_glDrawElementsBaseVertex) RealDrawElementsBaseVertex = nullptr;
decltype(epoxy_glClearNamedFramebufferfv) RealClearNamedFramebufferfv = nullptr;
decltype(epoxy_glCreateShaderProgramv) RealCreateShaderProgramv = nullptr;

// Queries the live GL state at the moment of the draw; blending is read for draw buffer 0 only.
CaptureState CurrentState() {
    CaptureState s;
    s.blend = glIsEnabledi(GL_BLEND, 0);
    s.blendFactors[0] = static_cast<uint32_t>(GlInteger(GL_BLEND_SRC_RGB));
    s.blendFactors[1] = static_cast<uint32_t>(GlInteger(GL_BLEND_DST_RGB));
    s.blendFactors[2] = static_cast<uint32_t>(GlInteger(GL_BLEND_SRC_ALPHA));
    s.blendFactors[3] = static_cast<uint32_t>(GlInteger(GL_BLEND_DST_ALPHA));
    s.blendEquations[0] = static_cast<uint32_t>(GlInteger(GL_BLEND_EQUATION_RGB));
    s.blendEquations[1] = static_cast<uint32_t>(GlInteger(GL_BLEND_EQUATION_ALPHA));
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.depthFunc = static_cast<uint32_t>(GlInteger(GL_DEPTH_FUNC));
    s.depthMask = static_cast<uint32_t>(GlInteger(GL_DEPTH_WRITEMASK));
    s.cull = glIsEnabled(GL_CULL_FACE);
    s.cullMode = static_cast<uint32_t>(GlInteger(GL_CULL_FACE_MODE));
    s.frontFace = static_cast<uint32_t>(GlInteger(GL_FRONT_FACE));
    s.polygonOffset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.offsetFactor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.offsetUnits);
    s.depthClamp = glIsEnabled(GL_DEPTH_CLAMP);
    s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    // The scissor box is read only when scissoring is on, so otherwise it stays zero and such
    // states compare equal.
    if (s.scissor) {
        glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
    }
    s.lineSmooth = glIsEnabled(GL_LINE_SMOOTH);
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    return s;
}

// Reads buffer contents by name, without binding anything, so the program's bindings are left as
// they were.
void ReadBuffer(GLuint buffer, int64_t offset, size_t bytes, void* to) {
    glGetNamedBufferSubData(buffer, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                            to);
}

// The vertex buffer at binding 0 of the bound vertex array: its name, offset and stride.
void VertexBinding(GLuint* buffer, int64_t* offset, GLint* stride) {
    // Only vertex binding 0 is looked at, so a draw is assumed to read one interleaved buffer.
    const auto vertexArray = static_cast<GLuint>(GlInteger(GL_VERTEX_ARRAY_BINDING));
    GLint name = 0;
    glGetVertexArrayIndexediv(vertexArray, 0, GL_VERTEX_BINDING_BUFFER, &name);
    GLint64 at = 0;
    glGetVertexArrayIndexed64iv(vertexArray, 0, GL_VERTEX_BINDING_OFFSET, &at);
    glGetVertexArrayIndexediv(vertexArray, 0, GL_VERTEX_BINDING_STRIDE, stride);
    *buffer = static_cast<GLuint>(name);
    *offset = at;
}

uint32_t AtlasIndex(GLuint texture) {
    const auto found = AtlasOfTexture.find(texture);
    if (found != AtlasOfTexture.end()) {
        return found->second;
    }
    // On a texture's first use, level 0 is read back as a single 8-bit red channel and appended as
    // a new atlas.
    CaptureAtlas atlas;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &atlas.width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &atlas.height);
    atlas.texels.resize(static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height));
    // Alignment 1 packs rows tightly into width*height bytes; with 4, a 250-wide atlas would pad
    // each row to 252. It is then set back to 4, the GL default.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture, 0, GL_RED, GL_UNSIGNED_BYTE,
                      static_cast<GLsizei>(atlas.texels.size()), atlas.texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const auto index = static_cast<uint32_t>(Capture.atlases.size());
    Capture.atlases.push_back(std::move(atlas));
    AtlasOfTexture[texture] = index;
    return index;
}

// Records a draw of `count` vertices; `indexOf(i)` gives the i-th vertex's number in the
// bound vertex buffer.
template <typename IndexOf> void Record(GLenum mode, GLsizei count, IndexOf indexOf) {
    CapturedDraw draw;
    draw.mode = mode;
    draw.state = CurrentState();
    const auto program = static_cast<GLuint>(GlInteger(GL_CURRENT_PROGRAM));
    // A nonzero current program marks a text draw; any draw with no program bound is taken as
    // colour.
    draw.kind = program != 0 ? CaptureKind::Text : CaptureKind::Color;
    GLuint buffer = 0;
    int64_t offset = 0;
    GLint stride = 0;
    VertexBinding(&buffer, &offset, &stride);
    const size_t floats = draw.kind == CaptureKind::Text ? 4 : 7;
    // The stride must be 16 bytes for text (4 floats) or 28 for colour (7 floats). Any other
    // stride marks the capture failed, and the draw is not recorded.
    if (stride != static_cast<GLint>(floats * sizeof(float))) {
        std::fprintf(stderr, "capture: a draw with vertex stride %d\n", stride);
        CaptureFailed = true;
        return;
    }
    // The vertices the draw reads, from the lowest to the highest it names.
    int64_t lowest = INT64_MAX;
    int64_t highest = -1;
    for (GLsizei i = 0; i < count; ++i) {
        // Example: indices 5, 7, 6 give lowest 5 and highest 7. Three vertices are read from
        // offset + 5*stride, and the indices are stored as 0, 2, 1.
        lowest = std::min(lowest, indexOf(i));
        highest = std::max(highest, indexOf(i));
    }
    const auto vertexCount = static_cast<size_t>(highest - lowest + 1);
    draw.vertices.resize(vertexCount * floats);
    ReadBuffer(buffer, offset + lowest * stride, vertexCount * static_cast<size_t>(stride),
               draw.vertices.data());
    for (GLsizei i = 0; i < count; ++i) {
        draw.indices.push_back(static_cast<uint32_t>(indexOf(i) - lowest));
    }
    if (draw.kind == CaptureKind::Text) {
        // The text program's uniforms are read from locations 0, 1 and 2, in the order of
        // CaptureTextUniforms.
        glGetUniformfv(program, 0, draw.text.viewportSize);
        glGetUniformfv(program, 1, &draw.text.topY);
        glGetUniformfv(program, 2, draw.text.color);
        // The active unit is saved, switched to 0 to read its 2D texture, then restored, so the
        // draw runs with the program's own state.
        const GLint unit = GlInteger(GL_ACTIVE_TEXTURE);
        glActiveTexture(GL_TEXTURE0);
        const auto texture = static_cast<GLuint>(GlInteger(GL_TEXTURE_BINDING_2D));
        glActiveTexture(static_cast<GLenum>(unit));
        draw.atlas = AtlasIndex(texture);
    } else {
        // Colour constants are read from the uniform buffer at binding 0, sizeof(CaptureConstants)
        // bytes from its start offset.
        GLint constants = 0;
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &constants);
        GLint64 start = 0;
        glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 0, &start);
        ReadBuffer(static_cast<GLuint>(constants), start, sizeof draw.constants, &draw.constants);
    }
    Capture.draws.push_back(std::move(draw));
}

void GLAPIENTRY CaptureDrawArrays(GLenum mode, GLint first, GLsizei count) {
    // count > 0 keeps empty draws out; with no vertices, lowest would stay INT64_MAX and the
    // vertex count would be meaningless.
    if (Capturing && count > 0) {
        Record(mode, count, [first](GLsizei i) { return int64_t{first} + i; });
    }
    // Whether or not the draw was recorded, it then goes on through CallReal to the saved entry
    // point.
    CallReal(epoxy_glDrawArrays, RealDrawArrays, CaptureDrawArrays, mode, first, count);
}

void GLAPIENTRY CaptureDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type,
                                              const void* indices, GLint baseVertex) {
    if (Capturing && count > 0) {
        const auto elementBuffer = static_cast<GLuint>(GlInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING));
        // Any index type other than GL_UNSIGNED_SHORT is read as 4 bytes.
        const size_t size = type == GL_UNSIGNED_SHORT ? 2 : 4;
        std::vector<uint8_t> raw(static_cast<size_t>(count) * size);
        // With an element buffer bound, the indices pointer is a byte offset into it, so the raw
        // indices are read from that buffer.
        ReadBuffer(elementBuffer, static_cast<int64_t>(reinterpret_cast<uintptr_t>(indices)),
                   raw.size(), raw.data());
        Record(mode, count, [&](GLsizei i) {
            uint32_t index = 0;
            if (size == 2) {
                uint16_t shortIndex = 0;
                std::memcpy(&shortIndex, raw.data() + static_cast<size_t>(i) * 2, 2);
                index = shortIndex;
            } else {
                std::memcpy(&index, raw.data() + static_cast<size_t>(i) * 4, 4);
            }
            // baseVertex turns the stored index into a vertex number in the bound buffer; for
            // example, index 3 with baseVertex 100 names vertex 103.
            return int64_t{index} + baseVertex;
        });
    }
    CallReal(epoxy_glDrawElementsBaseVertex, RealDrawElementsBaseVertex,
             CaptureDrawElementsBaseVertex, mode, count, type, indices, baseVertex);
}

// The frame's clears: the colour and depth the picture starts from.
void GLAPIENTRY CaptureClearNamedFramebufferfv(GLuint framebuffer, GLenum buffer, GLint drawBuffer,
                                               const GLfloat* value) {
    // A colour clear carries four floats and a depth clear one; the last clear seen during the
    // frame is the one kept.
    if (Capturing && buffer == GL_COLOR) {
        std::memcpy(Capture.clearColor, value, sizeof Capture.clearColor);
    } else if (Capturing && buffer == GL_DEPTH) {
        Capture.clearDepth = value[0];
    }
    CallReal(epoxy_glClearNamedFramebufferfv, RealClearNamedFramebufferfv,
             CaptureClearNamedFramebufferfv, framebuffer, buffer, drawBuffer, value);
}

// With VELMORA_CAPTURE_SHADERS set, the GLSL of the program's stages is shown: the limit
// program's shaders repeat their arithmetic in the same order.
GLuint GLAPIENTRY ShowShaderProgramv(GLenum type, GLsizei count, const GLchar* const* sources) {
    // Each source string of the stage is printed before the program is created as usual.
    for (GLsizei i = 0; i < count; ++i) {
        std::printf("stage 0x%x:\n%s\n", type, sources[i]);
    }
    return CallReal(epoxy_glCreateShaderProgramv, RealCreateShaderProgramv, ShowShaderProgramv,
                    type, count, sources);
}

void StartCapturing() {
    // The viewport is kept as floats for the limit program. The window size comes from the integer
    // viewport's width and height, so the viewport is taken to cover the window.
    glGetFloati_v(GL_VIEWPORT, 0, Capture.viewport);
    glGetDoublei_v(GL_DEPTH_RANGE, 0, Capture.depthRange);
    GLint window[4] = {};
    glGetIntegerv(GL_VIEWPORT, window);
    Capture.width = window[2];
    Capture.height = window[3];
    Capture.clipOrigin = static_cast<uint32_t>(GlInteger(GL_CLIP_ORIGIN));
    Capture.clipDepthMode = static_cast<uint32_t>(GlInteger(GL_CLIP_DEPTH_MODE));
    // The real pointers must be saved before the hooks replace them, or the hooks would forward to
    // themselves.
    RealDrawArrays = epoxy_glDrawArrays;
    RealDrawElementsBaseVertex = epoxy_glDrawElementsBaseVertex;
    RealClearNamedFramebufferfv = epoxy_glClearNamedFramebufferfv;
    epoxy_glDrawArrays = CaptureDrawArrays;
    epoxy_glClearNamedFramebufferfv = CaptureClearNamedFramebufferfv;
    epoxy_glDrawElementsBaseVertex = CaptureDrawElementsBaseVertex;
    // Recording starts only after every hook is in place.
    Capturing = true;
}

// After the captured frame's drawing, before its present: the picture as drawn.
void StopCapturing() {
    // Recording stops before the real pointers return, so no later draw is half-recorded.
    Capturing = false;
    epoxy_glDrawArrays = RealDrawArrays;
    epoxy_glDrawElementsBaseVertex = RealDrawElementsBaseVertex;
    epoxy_glClearNamedFramebufferfv = RealClearNamedFramebufferfv;
    // Four bytes per pixel; for example, 1600×900 gives 5,760,000 bytes.
    Capture.picture.resize(static_cast<size_t>(Capture.width) * Capture.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The back buffer of the default framebuffer still holds the drawn frame, because this runs
    // before the present.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Capture.width, Capture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 Capture.picture.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}
} // namespace

int CaptureSteadyFrame(const char* path) {
    // The shader hook goes in before start-up, because the program creates its shaders during
    // start-up.
    if (std::getenv("VELMORA_CAPTURE_SHADERS") != nullptr) {
        RealCreateShaderProgramv = epoxy_glCreateShaderProgramv;
        epoxy_glCreateShaderProgramv = ShowShaderProgramv;
    }
    if (!StartProgramInProcess()) {
        std::fprintf(stderr, "capture: the program did not start\n");
        return 1;
    }
    for (int frame = 0; frame < SettleFrames; ++frame) {
        // Frames run with no callback, to let the scene come to rest.
        RunProgramFrameOnce(nullptr);
    }
    // The hooks go in after one frame's present and come out after the next frame's drawing.
    RunProgramFrameOnce(StartCapturing);
    // The frame after StartCapturing is the one recorded; StopCapturing ends it before its
    // present.
    RunProgramFrameOnce(StopCapturing);
    // An empty draw list also counts as a failed capture.
    if (CaptureFailed || Capture.draws.empty() || !WriteFrameCapture(path, Capture)) {
        std::fprintf(stderr, "capture: no capture written to %s\n", path);
        return 1;
    }
    size_t vertices = 0;
    for (const CapturedDraw& draw : Capture.draws) {
        // Indices are summed, so the figure counts vertices drawn, with repeats, not distinct
        // ones.
        vertices += draw.indices.size();
    }
    std::printf("captured %zu draws, %zu vertices, %zu atlases\n", Capture.draws.size(), vertices,
                Capture.atlases.size());
    return 0;
}
