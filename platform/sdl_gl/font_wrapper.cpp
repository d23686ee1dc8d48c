// Text on FreeType and fontconfig: a family is resolved to a face file, the face's glyphs are
// rasterised once at 10 pixels into an atlas texture, and a string is drawn as one batch of
// textured quads through a small program of the wrapper's own.
#include "platform/font_wrapper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <epoxy/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/glyph_atlas/glyph_atlas.h"
#include "platform/sdl_gl/errno_status.h"
#include "platform/sdl_gl/font_config.h"
#include "platform/sdl_gl/font_faces.h"
#include "platform/sdl_gl/gl_context_check.h"
#include "platform/sdl_gl/gl_shared.h"
#include "platform/sdl_gl/gpu_objects.h"
#include "platform/sdl_gl/regular_file.h"
#include "platform/sdl_gl/startup_workers.h"
#include "platform/window.h"

struct FontFactory {
    FT_Library library = nullptr;
    // fontconfig's configuration, loaded when a face is looked up; start-up's end releases it
    // (ReleaseFontLookups), and a later lookup loads it again.
    FcConfig* config = nullptr;
    FontFactory* next = nullptr; // the live factories, for ReleaseFontLookups
};

struct FontWrapper {
    GlyphSet glyphSet;
    GLuint texture = 0;
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    // Fixed storage for one draw's quads, so that drawing allocates nothing.
    TextVertex vertices[MaxGlyphsPerDraw * VerticesPerGlyph];
};

namespace {
// The strings gathered for one draw: their quads wait in the wrapper's vertices.
struct TextBatchRecord {
    bool open = false;
    GpuContext* context = nullptr; // the open batch's context (none: the bare GL context)
    FontWrapper* wrapper = nullptr;
    uint32_t color = 0;
    size_t vertexCount = 0;
} TextBatch;

// One string's quads before they join the batch.
TextVertex LaidOut[MaxGlyphsPerDraw * VerticesPerGlyph];

// Uniform locations of the text program.
constexpr GLint ViewportUniform = 0;
constexpr GLint TopYUniform = 1;
constexpr GLint ColorUniform = 2;

const char* const TextVertexSource = R"(#version 450 core
layout(location = 0) in vec2 pixel;
layout(location = 1) in vec2 atlasCoord;
layout(location = 0) uniform vec2 viewportSize;
layout(location = 1) uniform float topY;
out vec2 texCoord;
void main() {
    // Pixels from the top-left corner, y down; topY is the normalised y of the top row.
    vec2 ndc = vec2(pixel.x * 2.0 / viewportSize.x - 1.0, 1.0 - pixel.y * 2.0 / viewportSize.y);
    gl_Position = vec4(ndc.x, ndc.y * topY, 0.0, 1.0);
    texCoord = atlasCoord;
}
)";

const char* const TextPixelSource = R"(#version 450 core
layout(binding = 0) uniform sampler2D atlas;
layout(location = 2) uniform vec4 color;
in vec2 texCoord;
out vec4 fragColor;
void main() {
    fragColor = vec4(color.rgb, color.a * texture(atlas, texCoord).r);
}
)";

bool RasteriseGlyph(FT_Face face, FT_UInt index, AtlasPacker* atlas, Glyph* glyph) {
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0 ||
        face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    glyph->width = static_cast<int>(slot->bitmap.width);
    glyph->height = static_cast<int>(slot->bitmap.rows);
    glyph->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph->visible = glyph->width > 0 && glyph->height > 0;
    if (glyph->visible) {
        unsigned char* block = atlas->Place(glyph->width, glyph->height, glyph);
        if (block == nullptr) {
            return false;
        }
        for (int row = 0; row < glyph->height; ++row) {
            std::memcpy(block + row * AtlasSize, slot->bitmap.buffer + row * slot->bitmap.pitch,
                        static_cast<size_t>(glyph->width));
        }
    }
    glyph->present = true;
    return true;
}

// The face files a family may be drawn with are at most this large (the largest faces of a
// desktop, the CJK collections, hold about 20 MB).
constexpr size_t FaceFileLimit = size_t{64} << 20;

// The characters the system draws its strings with: printable ASCII. A face must draw each
// of them with some ink; a truncated file still loads and maps them, but to empty glyphs.
constexpr FT_ULong FirstInkedCharacter = 33;
constexpr FT_ULong LastInkedCharacter = 126;

Status RasteriseFace(FT_Library library, const char* file, int index, FontWrapper* wrapper,
                     AtlasPacker* atlas) {
    // Read as the program's other files are: a regular file only, never waiting on it, and
    // within its limit. The face reads its tables from this copy until it is done.
    std::string bytes;
    if (const int error = ReadRegularFile(file, FaceFileLimit, false, &bytes); error != 0) {
        return StatusFromErrno(error);
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                           static_cast<FT_Long>(bytes.size()), index, &face) != 0) {
        return StatusFail;
    }
    Status status = StatusOk;
    if (FT_Set_Pixel_Sizes(face, 0, RasterPixels) != 0) {
        status = StatusFail;
    } else {
        wrapper->glyphSet.ascender = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
        wrapper->glyphSet.lineHeight = static_cast<int>((face->size->metrics.height + 32) >> 6);
        for (FT_ULong codePoint = 32; codePoint < DirectGlyphs; ++codePoint) {
            if (codePoint >= 127 && codePoint < 160) {
                continue; // control characters
            }
            Glyph& glyph = wrapper->glyphSet.glyphs[codePoint];
            const FT_UInt glyphIndex = FT_Get_Char_Index(face, codePoint);
            const bool drawn = glyphIndex != 0 && RasteriseGlyph(face, glyphIndex, atlas, &glyph);
            if (codePoint >= FirstInkedCharacter && codePoint <= LastInkedCharacter &&
                !(drawn && glyph.visible)) {
                status = StatusFail; // the face cannot draw the system's strings
                break;
            }
        }
        if (status >= 0 &&
            !RasteriseGlyph(face, 0, atlas, &wrapper->glyphSet.glyphs[FallbackGlyph])) {
            status = StatusFail;
        }
    }
    FT_Done_Face(face);
    return status;
}

GLuint CompileStage(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint CreateTextProgram() {
    const GLuint vertexStage = CompileStage(GL_VERTEX_SHADER, TextVertexSource);
    const GLuint pixelStage = CompileStage(GL_FRAGMENT_SHADER, TextPixelSource);
    GLuint program = 0;
    if (vertexStage != 0 && pixelStage != 0) {
        program = glCreateProgram();
        glAttachShader(program, vertexStage);
        glAttachShader(program, pixelStage);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        glDetachShader(program, vertexStage);
        glDetachShader(program, pixelStage);
        if (linked != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    glDeleteShader(vertexStage);
    glDeleteShader(pixelStage);
    return program;
}

void DeleteGlObjects(FontWrapper* wrapper) {
    if (!GlContextIsCurrent()) {
        return; // the objects died with their context
    }
    glDeleteTextures(1, &wrapper->texture);
    glDeleteProgram(wrapper->program);
    glDeleteVertexArrays(1, &wrapper->vertexArray);
    glDeleteBuffers(1, &wrapper->buffer);
}

Status CreateGlObjects(const AtlasPacker& atlas, FontWrapper* wrapper) {
    if (!GlContextIsCurrent()) {
        return StatusInvalidArgument; // no device to create the objects on
    }
    glCreateTextures(GL_TEXTURE_2D, 1, &wrapper->texture);
    glTextureStorage2D(wrapper->texture, 1, GL_R8, AtlasSize, AtlasSize);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(wrapper->texture, 0, 0, 0, AtlasSize, AtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                        atlas.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTextureParameteri(wrapper->texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(wrapper->texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(wrapper->texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(wrapper->texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glCreateBuffers(1, &wrapper->buffer);
    glNamedBufferData(wrapper->buffer, sizeof wrapper->vertices, nullptr, GL_STREAM_DRAW);
    glCreateVertexArrays(1, &wrapper->vertexArray);
    glVertexArrayVertexBuffer(wrapper->vertexArray, 0, wrapper->buffer, 0, sizeof(TextVertex));
    glVertexArrayAttribFormat(wrapper->vertexArray, 0, 2, GL_FLOAT, GL_FALSE,
                              offsetof(TextVertex, x));
    glVertexArrayAttribFormat(wrapper->vertexArray, 1, 2, GL_FLOAT, GL_FALSE,
                              offsetof(TextVertex, u));
    glVertexArrayAttribBinding(wrapper->vertexArray, 0, 0);
    glVertexArrayAttribBinding(wrapper->vertexArray, 1, 0);
    glEnableVertexArrayAttrib(wrapper->vertexArray, 0);
    glEnableVertexArrayAttrib(wrapper->vertexArray, 1);

    wrapper->program = CreateTextProgram();
    if (wrapper->texture == 0 || wrapper->buffer == 0 || wrapper->vertexArray == 0 ||
        wrapper->program == 0 || glGetError() == GL_OUT_OF_MEMORY) {
        return StatusFail;
    }
    return StatusOk;
}

// Looks the family up and rasterises its face: the wrapper (glyph set only) and its atlas,
// or the failure, with the wrapper freed.
Status MakeFace(FcConfig* config, FT_Library library, const wchar_t* family, FontWrapper** made,
                AtlasPacker* atlas) {
    *made = nullptr;
    std::vector<char> file;
    int index = 0;
    if (const Status found = FindFaceFile(config, family, &file, &index); found < 0) {
        return found;
    }
    auto* created = new FontWrapper;
    const Status status = RasteriseFace(library, file.data(), index, created, atlas);
    if (status < 0) {
        delete created;
        return status;
    }
    *made = created;
    return status;
}

FontFactory* LiveFactories = nullptr;

// A face looked up and rasterised ahead: its glyphs and atlas, or the failure.
struct PreparedFace {
    std::wstring family;
    bool taken = false;
    Status status = StatusFail;
    FontWrapper* wrapper = nullptr; // glyph set only, no GL objects yet
    AtlasPacker atlas;
};

// What PrepareFontFaces's thread made: fontconfig's configuration and FreeType's library for
// the first factory, and the faces for their wrappers. Read only after the thread is joined.
struct FontPreparationRecord {
    std::thread worker;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false; // the thread has made all it makes
    FcConfig* config = nullptr;
    FT_Library library = nullptr;
    std::unique_ptr<std::vector<PreparedFace>> faces =
        std::make_unique<std::vector<PreparedFace>>();
    FontPreparationRecord() = default;
    FontPreparationRecord(const FontPreparationRecord&) = delete;
    FontPreparationRecord& operator=(const FontPreparationRecord&) = delete;
    // Waits for the thread, asking stop() (when given) every few milliseconds; false when it
    // said to stop first, with the thread still running.
    bool Join(bool (*stop)()) {
        if (!worker.joinable()) {
            return true;
        }
        std::unique_lock<std::mutex> waiting(lock);
        while (
            !finished.wait_for(waiting, std::chrono::milliseconds(20), [this] { return done; })) {
            if (stop != nullptr) {
                waiting.unlock();
                const bool stopping = stop();
                waiting.lock();
                if (stopping && !done) {
                    return false;
                }
            }
        }
        waiting.unlock();
        worker.join();
        return true;
    }
    bool Finished() {
        const std::lock_guard<std::mutex> guard(lock);
        return !worker.joinable() || done;
    }
    ~FontPreparationRecord() {
        if (!Finished()) {
            // Left to the thread with what it uses; the process's end stops it.
            worker.detach();
            static_cast<void>(faces.release());
            return;
        }
        Join(nullptr);
        if (config != nullptr) {
            FcConfigDestroy(config);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
        for (PreparedFace& face : *faces) {
            delete face.wrapper;
        }
    }
} Prepared;

void MakePreparedFaces(FontPreparationRecord& p) {
    p.config = LoadFontConfiguration();
    if (p.config != nullptr && FT_Init_FreeType(&p.library) != 0) {
        p.library = nullptr;
    }
    if (p.config == nullptr || p.library == nullptr) {
        return; // the factory's own start fails the same way
    }
    for (PreparedFace& face : *p.faces) {
        face.status =
            MakeFace(p.config, p.library, face.family.c_str(), &face.wrapper, &face.atlas);
    }
}

void PrepareFaces() {
    FontPreparationRecord& p = Prepared;
    MakePreparedFaces(p);
    const std::lock_guard<std::mutex> guard(p.lock);
    p.done = true;
    p.finished.notify_all();
}

// The face prepared for the family, when there is one to take.
PreparedFace* TakePreparedFace(const wchar_t* family) {
    Prepared.Join(nullptr);
    for (PreparedFace& face : *Prepared.faces) {
        if (!face.taken && face.family == family) {
            face.taken = true;
            return &face;
        }
    }
    return nullptr;
}

void Unlink(FontFactory* factory) {
    for (FontFactory** at = &LiveFactories; *at != nullptr; at = &(*at)->next) {
        if (*at == factory) {
            *at = factory->next;
            return;
        }
    }
}
} // namespace

void ReleaseFontLookups() {
    for (FontFactory* factory = LiveFactories; factory != nullptr; factory = factory->next) {
        if (factory->config != nullptr) {
            FcConfigDestroy(factory->config);
            factory->config = nullptr;
        }
    }
}

void WaitForFontPreparation() {
    Prepared.Join(nullptr);
}

bool FontPreparationOver() {
    return Prepared.Finished();
}

void PrepareFontFaces(const wchar_t* const* families, size_t count) {
    FontPreparationRecord& p = Prepared;
    if (p.worker.joinable() || !p.faces->empty() || families == nullptr) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (families[i] != nullptr) {
            p.faces->emplace_back();
            p.faces->back().family = families[i];
        }
    }
    p.worker = std::thread(PrepareFaces);
}

Status CreateFontFactory(uint32_t version, FontFactory** factory) {
    *factory = nullptr;
    if (version != FontWrapperVersion) {
        return StatusInvalidArgument;
    }
    // The configuration and library made ahead go to the first factory; a close request ends
    // the wait for them (0x800704C7).
    if (!Prepared.Join(PlatformCloseRequested)) {
        return StatusCancelled;
    }
    auto* created = new FontFactory;
    std::swap(created->config, Prepared.config);
    std::swap(created->library, Prepared.library);
    if (created->config == nullptr) {
        created->config = LoadFontConfiguration();
    }
    if (created->config == nullptr ||
        (created->library == nullptr && FT_Init_FreeType(&created->library) != 0)) {
        ReleaseFontFactory(created);
        return StatusFail;
    }
    created->next = LiveFactories;
    LiveFactories = created;
    *factory = created;
    return StatusOk;
}

void ReleaseFontFactory(FontFactory* factory) {
    if (factory == nullptr) {
        return;
    }
    Unlink(factory);
    if (factory->library != nullptr) {
        FT_Done_FreeType(factory->library);
    }
    if (factory->config != nullptr) {
        FcConfigDestroy(factory->config);
    }
    delete factory;
}

Status CreateFontWrapper(FontFactory* factory, GpuDevice*, const wchar_t* family,
                         FontWrapper** wrapper) {
    *wrapper = nullptr;
    if (factory == nullptr || family == nullptr) {
        return StatusInvalidArgument;
    }
    FontWrapper* created = nullptr;
    AtlasPacker atlas;
    Status status = StatusOk;
    if (PreparedFace* face = TakePreparedFace(family)) {
        status = face->status;
        created = face->wrapper;
        face->wrapper = nullptr;
        atlas = std::move(face->atlas);
    } else {
        if (factory->config == nullptr) {
            factory->config = LoadFontConfiguration();
            if (factory->config == nullptr) {
                return StatusFail;
            }
        }
        status = MakeFace(factory->config, factory->library, family, &created, &atlas);
    }
    if (created == nullptr) {
        return status;
    }
    status = CreateGlObjects(atlas, created);
    if (status < 0) {
        ReleaseFontWrapper(created);
        return status;
    }
    *wrapper = created;
    return StatusOk;
}

void ReleaseFontWrapper(FontWrapper* wrapper) {
    if (wrapper == nullptr) {
        return;
    }
    if (TextBatch.wrapper == wrapper) {
        // Its quads die with it.
        TextBatch.vertexCount = 0;
        TextBatch.wrapper = nullptr;
    }
    DeleteGlObjects(wrapper);
    delete wrapper;
}

namespace {
// Draws the first vertexCount vertices of the wrapper's quads in color.
void DrawQuads(FontWrapper* wrapper, GpuContext* context, GLsizei vertexCount, uint32_t color) {
    const auto bytes =
        static_cast<GLsizeiptr>(static_cast<size_t>(vertexCount) * sizeof(TextVertex));
    // Fresh storage for every draw: a draw still reading the previous text is not waited for.
    glInvalidateBufferData(wrapper->buffer);
    glNamedBufferSubData(wrapper->buffer, 0, bytes, wrapper->vertices);

    // Positions are pixels of the picture, which the viewport may stretch over a window of
    // another size.
    float viewportSize[2] = {};
    if (context != nullptr) {
        viewportSize[0] = context->viewport.width;
        viewportSize[1] = context->viewport.height;
    } else {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        viewportSize[0] = static_cast<float>(viewport[2]);
        viewportSize[1] = static_cast<float>(viewport[3]);
    }
    glProgramUniform2f(wrapper->program, ViewportUniform, viewportSize[0], viewportSize[1]);
    // The layout runs from the picture's top down, wherever the target keeps its top.
    glProgramUniform1f(wrapper->program, TopYUniform, PictureTopClipY());
    glProgramUniform4f(wrapper->program, ColorUniform, ColorChannel(color, 0),
                       ColorChannel(color, 8), ColorChannel(color, 16), ColorChannel(color, 24));

    // Blending by the glyphs' coverage; depth and culling must not hide them. A device context
    // knows what it has bound, so only what differs is set and put back; a bare GL context
    // (no device) is asked for its switches and blend factors, which are restored afterwards.
    GLboolean blend = GL_FALSE;
    GLboolean depthTest = GL_FALSE;
    GLboolean cullFace = GL_FALSE;
    GLint blendFactors[4] = {};
    if (context != nullptr) {
        BeginTextStates(*context);
    } else {
        blend = glIsEnabled(GL_BLEND);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        cullFace = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendFactors[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendFactors[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendFactors[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendFactors[3]);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }

    glUseProgram(wrapper->program);
    glBindVertexArray(wrapper->vertexArray);
    glBindTextureUnit(0, wrapper->texture);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);

    if (context != nullptr) {
        EndTextStates(*context);
        return;
    }
    glBlendFuncSeparate(static_cast<GLenum>(blendFactors[0]), static_cast<GLenum>(blendFactors[1]),
                        static_cast<GLenum>(blendFactors[2]), static_cast<GLenum>(blendFactors[3]));
    if (blend == GL_FALSE) {
        glDisable(GL_BLEND);
    }
    if (depthTest == GL_TRUE) {
        glEnable(GL_DEPTH_TEST);
    }
    if (cullFace == GL_TRUE) {
        glEnable(GL_CULL_FACE);
    }
}

void DrawTextBatch() {
    TextBatchRecord& batch = TextBatch;
    if (batch.vertexCount > 0) {
        DrawQuads(batch.wrapper, batch.context, static_cast<GLsizei>(batch.vertexCount),
                  batch.color);
    }
    batch.vertexCount = 0;
    batch.wrapper = nullptr;
}

// Adds a string's quads to the open batch, drawing what it held first when they cannot join.
void AddToTextBatch(FontWrapper* wrapper, const wchar_t* text, float scale, float x, float y,
                    uint32_t color) {
    TextBatchRecord& batch = TextBatch;
    const size_t count = LayOutText(wrapper->glyphSet, LaidOut, text, scale, x, y);
    if (count == 0) {
        return;
    }
    if (batch.vertexCount > 0 && (batch.wrapper != wrapper || batch.color != color ||
                                  batch.vertexCount + count > std::size(wrapper->vertices))) {
        DrawTextBatch();
    }
    batch.wrapper = wrapper;
    batch.color = color;
    std::copy(LaidOut, LaidOut + count, wrapper->vertices + batch.vertexCount);
    batch.vertexCount += count;
}
} // namespace

void BeginTextBatch(GpuContext* context) {
    DrawTextBatch();
    TextBatch.open = true;
    TextBatch.context = context;
}

void EndTextBatch(GpuContext* context) {
    if (TextBatch.open && context == TextBatch.context) {
        DrawTextBatch();
        TextBatch.open = false;
        TextBatch.context = nullptr;
    }
}

void DrawString(FontWrapper* wrapper, GpuContext* context, const wchar_t* text, float size, float x,
                float y, uint32_t color, uint32_t) {
    if (wrapper == nullptr || text == nullptr || size <= 0.0f) {
        return;
    }
    const float scale = size / static_cast<float>(RasterPixels);
    if (TextBatch.open && context == TextBatch.context) {
        AddToTextBatch(wrapper, text, scale, x, y, color);
        return;
    }
    // Drawn at once: what a batch holds goes first, in order.
    DrawTextBatch();
    const auto vertexCount =
        static_cast<GLsizei>(LayOutText(wrapper->glyphSet, wrapper->vertices, text, scale, x, y));
    if (vertexCount == 0) {
        return;
    }
    DrawQuads(wrapper, context, vertexCount, color);
}
