#pragma once
// The text library: a factory that finds fonts, and font wrappers that draw a wide string
// straight into the current frame.
#include <cstdint>

#include "platform/gpu_types.h"
#include "platform/status.h"

struct FontFactory;
struct FontWrapper;

// The interface version the system is written against.
inline constexpr uint32_t FontWrapperVersion = 0x110F;

// 0x80070057 for another version, 0x80004005 when the font system cannot start.
Status CreateFontFactory(uint32_t version, FontFactory** factory);
// A wrapper for a font family on the device. A family that is not installed is replaced by
// a similar face (fixed-pitch for the Courier families, proportional otherwise); no face at
// all gives 0x887A0002, an unreadable face file 0x80004005, no device 0x80070057. Glyphs are
// prepared here, once.
Status CreateFontWrapper(FontFactory* factory, GpuDevice* device, const wchar_t* family,
                         FontWrapper** wrapper);
void ReleaseFontFactory(FontFactory* factory);
void ReleaseFontWrapper(FontWrapper* wrapper);

// Draws text (zero-terminated) at once into the bound render target, alpha-blended, in the
// colour 0xAABBGGRR, its layout box's top-left corner at (x, y) in pixels from the top-left
// corner of the viewport, y downward. size is the em height in pixels. flags 0 asks for
// left and top alignment. The draw leaves its own program and vertex arrays bound; callers
// re-bind theirs. Nothing is allocated.
void DrawString(FontWrapper* wrapper, GpuContext* context, const wchar_t* text, float size, float x,
                float y, uint32_t color, uint32_t flags);
