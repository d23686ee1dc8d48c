/*
 * Packs glyph bitmaps into rows of the atlas, finds the glyph to draw for a character, and lays a
 * string out as textured quads. Place runs once per glyph before its bitmap is copied into the
 * returned block, and stores the atlas coordinates that LayOutText later reads through GlyphOf.
 */
#include "platform/glyph_atlas/glyph_atlas.h"

#include <cmath>

unsigned char* AtlasPacker::Place(int width, int height, Glyph* glyph) {
    // A glyph and its one-pixel gap that overrun the row start a new shelf below the tallest glyph
    // so far. For example, x = 250 and width 6 give 257 > 256.
    if (x + width + 1 > AtlasSize) {
        x = 1;
        y += shelfHeight + 1;
        shelfHeight = 0;
    }
    // Checked after any wrap, so a glyph wider than the atlas, or one past its bottom, gets null.
    if (width + 2 > AtlasSize || y + height + 1 > AtlasSize) {
        return nullptr;
    }
    unsigned char* block = &pixels[static_cast<size_t>(y * AtlasSize + x)];
    // One texel is 1/256 of the texture, so x = 10 maps to u = 0.0390625.
    constexpr float texel = 1.0f / static_cast<float>(AtlasSize);
    glyph->u0 = static_cast<float>(x) * texel;
    glyph->v0 = static_cast<float>(y) * texel;
    glyph->u1 = static_cast<float>(x + width) * texel;
    glyph->v1 = static_cast<float>(y + height) * texel;
    x += width + 1;
    if (height > shelfHeight) {
        shelfHeight = height;
    }
    return block;
}

const Glyph& GlyphOf(const GlyphSet& set, wchar_t character) {
    const auto codePoint = static_cast<uint32_t>(character);
    if (codePoint < DirectGlyphs && set.glyphs[codePoint].present) {
        return set.glyphs[codePoint];
    }
    return set.glyphs[FallbackGlyph];
}

size_t LayOutText(const GlyphSet& set, TextVertex* vertices, const wchar_t* text, float scale,
                  float x, float y) {
    // The origin is rounded to the nearest pixel, so x = 3.6 becomes 4.
    const float left = std::floor(x + 0.5f);
    float penX = left;
    float baseline = std::floor(y + 0.5f) + static_cast<float>(set.ascender) * scale;
    size_t quads = 0;
    // Only visible glyphs count toward the limit, which matches the room the caller gives in
    // vertices.
    for (const wchar_t* c = text; *c != L'\0' && quads < MaxGlyphsPerDraw; ++c) {
        if (*c == L'\n') {
            penX = left;
            baseline += static_cast<float>(set.lineHeight) * scale;
            continue;
        }
        if (*c == L'\r') {
            continue;
        }
        // A tab is drawn and advanced as a single space.
        const Glyph& glyph = GlyphOf(set, *c == L'\t' ? L' ' : *c);
        if (glyph.visible) {
            const float x0 = penX + static_cast<float>(glyph.left) * scale;
            const float y0 = baseline - static_cast<float>(glyph.top) * scale;
            const float x1 = x0 + static_cast<float>(glyph.width) * scale;
            const float y1 = y0 + static_cast<float>(glyph.height) * scale;
            TextVertex* quad = &vertices[quads * VerticesPerGlyph];
            // Two triangles share the diagonal from the top-right to the bottom-left corner.
            quad[0] = {x0, y0, glyph.u0, glyph.v0};
            quad[1] = {x1, y0, glyph.u1, glyph.v0};
            quad[2] = {x0, y1, glyph.u0, glyph.v1};
            quad[3] = {x1, y0, glyph.u1, glyph.v0};
            quad[4] = {x1, y1, glyph.u1, glyph.v1};
            quad[5] = {x0, y1, glyph.u0, glyph.v1};
            ++quads;
        }
        // The pen advances even for glyphs without pixels, so spaces still move it.
        penX += static_cast<float>(glyph.advance) * scale;
    }
    return quads * VerticesPerGlyph;
}

float ColorChannel(uint32_t color, int shift) {
    // Shift 0, 8, 16 or 24 picks red, green, blue or alpha. A byte of 0x80 gives 128/255 ≈ 0.502.
    return static_cast<float>((color >> shift) & 0xFFu) / 255.0f;
}
