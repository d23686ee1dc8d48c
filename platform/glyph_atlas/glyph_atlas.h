#pragma once
// The text renderer's glyphs, shared by every backend: a shelf-packed 8-bit atlas of one face
// rasterised at 10 px, and the layout of a string into textured quads.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int RasterPixels = 10; // every glyph is rasterised at this em height
constexpr int AtlasSize = 256;
constexpr size_t DirectGlyphs = 256;           // code points below this have their own glyph
constexpr size_t FallbackGlyph = DirectGlyphs; // the face's "missing glyph" shape
constexpr size_t MaxGlyphsPerDraw = 256;       // longer texts are cut
constexpr size_t VerticesPerGlyph = 6;

struct Glyph {
    bool present = false;
    bool visible = false; // has pixels (a space has none)
    int left = 0;         // bitmap offset from the pen, pixels
    int top = 0;          // bitmap top above the baseline, pixels
    int width = 0;
    int height = 0;
    int advance = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct TextVertex {
    float x, y; // pixels from the viewport's top-left corner, y down
    float u, v; // atlas coordinates
};

// One face's glyphs and line metrics.
struct GlyphSet {
    int ascender = 0;   // baseline below the layout box's top, pixels
    int lineHeight = 0; // baseline to baseline, pixels
    Glyph glyphs[DirectGlyphs + 1];
};

// Shelf packing of glyph bitmaps into the atlas, one pixel apart.
struct AtlasPacker {
    std::vector<unsigned char> pixels = std::vector<unsigned char>(AtlasSize * AtlasSize, 0);
    int x = 1;
    int y = 1;
    int shelfHeight = 0;

    // Reserves width x height texels and sets the glyph's atlas coordinates; returns the
    // reserved block's first texel (rows AtlasSize apart), or null when the atlas is full.
    unsigned char* Place(int width, int height, Glyph* glyph);
};

// The glyph drawn for a character: its own, or the face's missing-glyph shape.
const Glyph& GlyphOf(const GlyphSet& set, wchar_t character);

// Lays text out from (x, y), the layout box's top-left corner, into vertices (room for
// MaxGlyphsPerDraw quads); returns the vertex count.
size_t LayOutText(const GlyphSet& set, TextVertex* vertices, const wchar_t* text, float scale,
                  float x, float y);

// One 8-bit channel of a 0xAABBGGRR colour, from 0 to 1.
float ColorChannel(uint32_t color, int shift);
