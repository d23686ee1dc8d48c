#pragma once
// One steady frame of the program as its draws: what the capture run (floor_compare
// --capture) records from the GL calls of a real frame, and what the limit program
// (limit_frame) draws again with the fewest draws. Written and read on the same machine, so
// the records are stored as they lie in memory.
#include <cstdint>
#include <cstdio>
#include <vector>

// The GL state a draw depends on beyond its program and buffers. Draws with equal states (and
// kind and primitive class) can share one draw in the limit program.
struct CaptureState {
    uint32_t blend = 0;
    uint32_t blendFactors[4] = {}; // source and destination colour, source and destination alpha
    uint32_t blendEquations[2] = {};
    uint32_t depthTest = 0;
    uint32_t depthFunc = 0;
    uint32_t depthMask = 0;
    uint32_t cull = 0;
    uint32_t cullMode = 0;
    uint32_t frontFace = 0;
    uint32_t polygonOffset = 0;
    float offsetFactor = 0.0f;
    float offsetUnits = 0.0f;
    uint32_t depthClamp = 0;
    uint32_t scissor = 0;
    int32_t scissorBox[4] = {};
    uint32_t lineSmooth = 0;
    float lineWidth = 1.0f;
};

enum class CaptureKind : uint32_t { Color, Text };

// A colour draw's constants, as the program's shaders read them.
struct CaptureConstants {
    float world[16];
    float view[16];
    float projection[16];
    float tint[4];
};

struct CaptureTextUniforms {
    float viewportSize[2];
    float topY;
    float color[4];
};

struct CapturedDraw {
    CaptureKind kind = CaptureKind::Color;
    uint32_t mode = 0;  // GL primitive mode
    uint32_t atlas = 0; // text: index into the atlases
    CaptureState state;
    CaptureConstants constants{};
    CaptureTextUniforms text{};
    // Colour: position (3 floats) and colour (4 floats) a vertex; text: pixel (2) and atlas
    // coordinate (2). Indices into these vertices, in drawing order.
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
};

struct CaptureAtlas {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> texels; // one 8-bit channel
};

struct FrameCapture {
    int32_t width = 0;
    int32_t height = 0;
    float clearColor[4] = {};
    float clearDepth = 1.0f;
    uint32_t clipOrigin = 0;
    uint32_t clipDepthMode = 0;
    float viewport[4] = {}; // x, y, width, height, as set with fractions
    double depthRange[2] = {0.0, 1.0};
    std::vector<CaptureAtlas> atlases;
    std::vector<CapturedDraw> draws;
    std::vector<uint8_t> picture; // RGBA rows, bottom up, as glReadPixels gives them
};

inline constexpr uint32_t CaptureMagic = 0x50414356; // "VCAP"

bool WriteFrameCapture(const char* path, const FrameCapture& capture);
bool ReadFrameCapture(const char* path, FrameCapture* capture);
