/*
 * Records the draw calls of one whole frame by swapping epoxy's pointers for glDrawArrays,
 * glDrawElementsBaseVertex and glClearNamedFramebufferfv for logging hooks. StartGlDrawLog saves
 * the current pointers and installs the hooks. The next colour clear opens the frame, and the
 * colour clear after that marks the log complete and restores the pointers. Each logged draw keeps
 * a readable kind and a byte string of its inputs: mode, fixed-function state, program uniforms,
 * the texture on unit 0 and the vertex stride. It also keeps each primitive's raw vertex bytes, so
 * equal strings mean equal inputs. NameCurrentGlProgram fills the program-name map that kinds are
 * built from.
 */
#include "gpu/gl_draw_log.h"
#include "gpu/gl_call_hook.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

namespace {
// Null means the hooks only pass calls through; StartGlDrawLog sets it and StopGlDrawLog clears
// it.
GlDrawLog* Log = nullptr;
// Draws are skipped until this is set, so the rest of the frame already under way when logging
// starts is never recorded.
bool InFrame = false; // the frame's first clear was seen
// Keyed by GL program id. Nothing here clears it, so names given before one log still apply in the
// next.
std::map<GLuint, std::string> ProgramNames;

// Until their first call these may hold epoxy's resolver; CallReal replaces each with the resolved
// function afterwards.
decltype(epoxy_glDrawArrays) RealDrawArrays = nullptr;
decltype(epoxy_glDrawElementsBaseVertex) RealDrawElementsBaseVertex = nullptr;
decltype(epoxy_glClearNamedFramebufferfv) RealClearNamedFramebufferfv = nullptr;

// Appends the object's raw bytes. For an array this is the whole array, so Put(to, four) appends
// all four GLints.
template <typename T> void Put(std::string& to, const T& value) {
    to.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The programs the draw runs: the one in use (text), else the pipeline's two stages.
std::vector<GLuint> DrawPrograms() {
    // A program in use is taken before a bound pipeline, as GL itself does when both are set.
    if (const auto current = static_cast<GLuint>(GlInteger(GL_CURRENT_PROGRAM)); current != 0) {
        return {current};
    }
    const auto pipeline = static_cast<GLuint>(GlInteger(GL_PROGRAM_PIPELINE_BINDING));
    GLint vertex = 0;
    GLint fragment = 0;
    if (pipeline != 0) {
        glGetProgramPipelineiv(pipeline, GL_VERTEX_SHADER, &vertex);
        glGetProgramPipelineiv(pipeline, GL_FRAGMENT_SHADER, &fragment);
    }
    // With neither bound this returns {0, 0}, and the draw's kind reads "unnamed" unless program 0
    // was named.
    return {static_cast<GLuint>(vertex), static_cast<GLuint>(fragment)};
}

const char* TopologyName(GLenum mode) {
    switch (mode) {
    case GL_TRIANGLES:
        return "triangles";
    case GL_TRIANGLE_STRIP:
        return "triangle-strip";
    case GL_LINES:
        return "lines";
    case GL_LINE_STRIP:
        return "line-strip";
    case GL_POINTS:
        return "points";
    default:
        return "other";
    }
}

// For example, "scene triangles depth opaque". Only the first program, which is the pipeline's
// vertex stage, names the draw.
std::string Kind(GLenum mode, GLuint firstProgram) {
    const auto named = ProgramNames.find(firstProgram);
    std::string kind = named != ProgramNames.end() ? named->second : "unnamed";
    kind += std::string(" ") + TopologyName(mode);
    kind += glIsEnabled(GL_DEPTH_TEST) ? " depth" : " nodepth";
    kind += glIsEnabledi(GL_BLEND, 0) ? " blend" : " opaque";
    return kind;
}

// The fixed-function state a draw's pixels depend on.
void PutState(std::string& to) {
    for (const GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_POLYGON_OFFSET_FILL,
                                    GL_DEPTH_CLAMP, GL_SCISSOR_TEST, GL_LINE_SMOOTH}) {
        Put(to, glIsEnabled(capability));
    }
    Put(to, glIsEnabledi(GL_BLEND, 0));
    for (const GLenum name : {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA,
                              GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA,
                              GL_DEPTH_FUNC, GL_DEPTH_WRITEMASK, GL_CULL_FACE_MODE, GL_FRONT_FACE,
                              GL_DRAW_FRAMEBUFFER_BINDING, GL_CLIP_ORIGIN, GL_CLIP_DEPTH_MODE}) {
        Put(to, GlInteger(name));
    }
    // The arrays are reused, but each query writes the entries that the following Put reads.
    GLint four[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, four);
    Put(to, four);
    glGetIntegerv(GL_POLYGON_MODE, four);
    Put(to, four);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    Put(to, mask);
    float values[4] = {};
    glGetFloati_v(GL_VIEWPORT, 0, values);
    Put(to, values);
    glGetFloatv(GL_BLEND_COLOR, values);
    Put(to, values);
    glGetFloatv(GL_DEPTH_RANGE, values);
    // Depth range is two values, so only those are put and not the stale rest of the array.
    Put(to, values[0]);
    Put(to, values[1]);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &values[0]);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &values[1]);
    glGetFloatv(GL_LINE_WIDTH, &values[2]);
    Put(to, values);
}

// What a program reads besides its vertices: its uniform blocks' bytes where they are bound,
// and its other uniforms' values.
void PutProgramInputs(std::string& to, GLuint program) {
    // The id goes in first, so identical uniforms under another program still make different
    // inputs.
    Put(to, program);
    if (program == 0) {
        return;
    }
    GLint blocks = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLuint block = 0; block < static_cast<GLuint>(blocks); ++block) {
        GLint binding = 0;
        GLint size = 0;
        glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_BINDING, &binding);
        glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        GLint buffer = 0;
        GLint64 start = 0;
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, static_cast<GLuint>(binding), &buffer);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_START, static_cast<GLuint>(binding), &start);
        Put(to, buffer);
        // A block with no buffer bound still adds zeroed bytes of its size, so later fields stay
        // at the same place in the string.
        std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
        if (buffer != 0 && size > 0) {
            glGetNamedBufferSubData(static_cast<GLuint>(buffer), static_cast<GLintptr>(start), size,
                                    bytes.data());
        }
        to += bytes;
    }
    GLint uniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLuint uniform = 0; uniform < static_cast<GLuint>(uniforms); ++uniform) {
        GLint block = -1;
        glGetActiveUniformsiv(program, 1, &uniform, GL_UNIFORM_BLOCK_INDEX, &block);
        char name[256] = {};
        glGetActiveUniformName(program, uniform, sizeof name, nullptr, name);
        const GLint location = glGetUniformLocation(program, name);
        // Block members are already covered by the block's bytes. Uniforms without a location
        // cannot be read by glGetnUniformfv.
        if (block != -1 || location < 0) {
            continue;
        }
        // Each such uniform adds 64 bytes whatever its type, keeping the layout fixed.
        float value[16] = {}; // up to a 4 x 4 matrix; an array by its first element
        glGetnUniformfv(program, location, sizeof value, value);
        Put(to, value);
    }
}

// The vertex buffer at binding 0 of the bound vertex array.
struct VertexSource {
    GLuint buffer = 0;
    int64_t offset = 0;
    GLint stride = 0;
};

// Only binding 0 is read. When nothing is bound there, buffer or stride stays 0 and Record reports
// a failure.
VertexSource BoundVertices() {
    const auto vertexArray = static_cast<GLuint>(GlInteger(GL_VERTEX_ARRAY_BINDING));
    VertexSource source;
    GLint name = 0;
    GLint64 at = 0;
    glGetVertexArrayIndexediv(vertexArray, 0, GL_VERTEX_BINDING_BUFFER, &name);
    glGetVertexArrayIndexed64iv(vertexArray, 0, GL_VERTEX_BINDING_OFFSET, &at);
    glGetVertexArrayIndexediv(vertexArray, 0, GL_VERTEX_BINDING_STRIDE, &source.stride);
    source.buffer = static_cast<GLuint>(name);
    source.offset = at;
    return source;
}

// The vertices of each primitive of a draw of `mode`, as numbers into the vertex buffer.
std::vector<std::vector<int64_t>> Primitives(GLenum mode, const std::vector<int64_t>& vertices) {
    size_t size = vertices.size();
    size_t step = size;
    if (mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP) {
        size = 3;
        step = mode == GL_TRIANGLES ? 3 : 1;
    } else if (mode == GL_LINES || mode == GL_LINE_STRIP) {
        size = 2;
        step = mode == GL_LINES ? 2 : 1;
    } else if (mode == GL_POINTS) {
        size = 1;
        step = 1;
    }
    std::vector<std::vector<int64_t>> primitives;
    for (size_t first = 0; step > 0 && first + size <= vertices.size(); first += step) {
        primitives.emplace_back(vertices.begin() + static_cast<std::ptrdiff_t>(first),
                                vertices.begin() + static_cast<std::ptrdiff_t>(first + size));
    }
    return primitives;
}

void Record(GLenum mode, const std::vector<int64_t>& vertices) {
    LoggedDraw draw;
    const std::vector<GLuint> programs = DrawPrograms();
    draw.kind = Kind(mode, programs.front());
    Put(draw.inputs, mode);
    PutState(draw.inputs);
    for (const GLuint program : programs) {
        PutProgramInputs(draw.inputs, program);
    }
    // Switches to unit 0 to read its 2D binding, then restores the active unit so the program's
    // later texture calls land where it expects.
    const GLint unit = GlInteger(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0);
    Put(draw.inputs, GlInteger(GL_TEXTURE_BINDING_2D));
    glActiveTexture(static_cast<GLenum>(unit));

    const VertexSource source = BoundVertices();
    // A failing draw is not pushed, so the log's draw list and its failure message must be checked
    // together.
    if (source.buffer == 0 || source.stride <= 0) {
        Log->failure = "a draw without a vertex buffer at binding 0";
        return;
    }
    // Callers pass a non-empty list, because both hooks require count > 0. One read covers lowest
    // to highest. For example, indices 4..7 with stride 16 read 64 bytes starting at offset + 64.
    const int64_t lowest = *std::min_element(vertices.begin(), vertices.end());
    const int64_t highest = *std::max_element(vertices.begin(), vertices.end());
    const auto stride = static_cast<size_t>(source.stride);
    std::string bytes(static_cast<size_t>(highest - lowest + 1) * stride, '\0');
    glGetNamedBufferSubData(source.buffer,
                            static_cast<GLintptr>(source.offset + lowest * source.stride),
                            static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    Put(draw.inputs, source.stride);
    for (const std::vector<int64_t>& primitive : Primitives(mode, vertices)) {
        std::string data;
        for (const int64_t vertex : primitive) {
            // Each primitive's bytes are its vertices' strides laid end to end, in the primitive's
            // own order.
            data.append(bytes, static_cast<size_t>(vertex - lowest) * stride, stride);
        }
        draw.primitives.push_back(std::move(data));
    }
    Log->draws.push_back(std::move(draw));
}

// True only between the frame-opening clear and completion.
bool Logging() {
    return Log != nullptr && InFrame && !Log->complete;
}

void GLAPIENTRY LogDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (Logging() && count > 0) {
        std::vector<int64_t> vertices(static_cast<size_t>(count));
        for (GLsizei i = 0; i < count; ++i) {
            // Widened to 64 bits so that first + i cannot overflow GLint.
            vertices[static_cast<size_t>(i)] = int64_t{first} + i;
        }
        Record(mode, vertices);
    }
    CallReal(epoxy_glDrawArrays, RealDrawArrays, LogDrawArrays, mode, first, count);
}

void GLAPIENTRY LogDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type,
                                          const void* indices, GLint baseVertex) {
    if (Logging() && count > 0) {
        const auto elements = static_cast<GLuint>(GlInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING));
        // Any type other than unsigned short or unsigned byte is taken as 4-byte indices.
        const size_t size = type == GL_UNSIGNED_SHORT ? 2 : type == GL_UNSIGNED_BYTE ? 1 : 4;
        std::vector<uint8_t> raw(static_cast<size_t>(count) * size);
        // The indices argument is used as a byte offset into the bound element buffer, not as a
        // client pointer.
        glGetNamedBufferSubData(elements,
                                static_cast<GLintptr>(reinterpret_cast<uintptr_t>(indices)),
                                static_cast<GLsizeiptr>(raw.size()), raw.data());
        std::vector<int64_t> vertices(static_cast<size_t>(count));
        for (size_t i = 0; i < vertices.size(); ++i) {
            uint32_t index = 0;
            std::memcpy(&index, raw.data() + i * size, size); // little-endian
            vertices[i] = int64_t{index} + baseVertex;
        }
        Record(mode, vertices);
    }
    CallReal(epoxy_glDrawElementsBaseVertex, RealDrawElementsBaseVertex, LogDrawElementsBaseVertex,
             mode, count, type, indices, baseVertex);
}

// A colour clear starts a frame (BeginFrame), and so ends the one before.
void GLAPIENTRY LogClearNamedFramebufferfv(GLuint framebuffer, GLenum buffer, GLint drawBuffer,
                                           const GLfloat* value) {
    // Depth and stencil clears are ignored. On the first colour clear complete stays false and the
    // frame opens; on the second it becomes true.
    if (Log != nullptr && buffer == GL_COLOR) {
        Log->complete = InFrame;
        InFrame = true;
    }
    // The real clear runs before StopGlDrawLog. CallReal's cleanup reinstalls the hook when it
    // returns, so stopping first would leave the hook in place.
    CallReal(epoxy_glClearNamedFramebufferfv, RealClearNamedFramebufferfv,
             LogClearNamedFramebufferfv, framebuffer, buffer, drawBuffer, value);
    if (Log != nullptr && Log->complete) {
        StopGlDrawLog();
    }
}
} // namespace

void NameCurrentGlProgram(const std::string& name) {
    // With no program in use, the name goes to the bound pipeline's vertex stage, the same program
    // Kind looks up.
    GLuint program = static_cast<GLuint>(GlInteger(GL_CURRENT_PROGRAM));
    if (program == 0) {
        program = DrawPrograms().front();
    }
    ProgramNames[program] = name;
}

// Expects epoxy's pointers to be the unhooked ones, because it saves whatever is currently
// installed as the real functions.
void StartGlDrawLog(GlDrawLog* log) {
    *log = GlDrawLog{};
    Log = log;
    InFrame = false;
    RealDrawArrays = epoxy_glDrawArrays;
    RealDrawElementsBaseVertex = epoxy_glDrawElementsBaseVertex;
    RealClearNamedFramebufferfv = epoxy_glClearNamedFramebufferfv;
    epoxy_glDrawArrays = LogDrawArrays;
    epoxy_glDrawElementsBaseVertex = LogDrawElementsBaseVertex;
    epoxy_glClearNamedFramebufferfv = LogClearNamedFramebufferfv;
}

// Calling it when no log is running does nothing. InFrame is not reset here; StartGlDrawLog resets
// it.
void StopGlDrawLog() {
    if (Log == nullptr) {
        return;
    }
    Log = nullptr;
    epoxy_glDrawArrays = RealDrawArrays;
    epoxy_glDrawElementsBaseVertex = RealDrawElementsBaseVertex;
    epoxy_glClearNamedFramebufferfv = RealClearNamedFramebufferfv;
}
