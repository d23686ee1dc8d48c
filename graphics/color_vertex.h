#pragma once
// The one vertex format of every draw: a position and a colour, 28 bytes, no padding.
#include "math/matrices.h"

struct ColorVertex {
    Float3 position; // POSITION, 3 floats
    Float4 color;    // COLOR, 4 floats (r, g, b, a)
};

inline constexpr unsigned ColorVertexStride = 28;
static_assert(sizeof(ColorVertex) == ColorVertexStride);
