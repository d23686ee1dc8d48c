#pragma once
// The text library: a factory that finds fonts, and font wrappers that draw a wide string
// straight into the current frame.
#include <cstddef>
#include <cstdint>

#include "platform/gpu_types.h"
#include "platform/status.h"

struct FontFactory;
struct FontWrapper;

// The interface version the system is written against.
inline constexpr uint32_t FontWrapperVersion = 0x110F;

// Starts looking the families up and rasterising their glyphs on a thread of its own while
// start-up goes on; CreateFontFactory and CreateFontWrapper then take what it prepared, with
// the results and failures they would have come to themselves. A backend may do nothing here.
void PrepareFontFaces(const wchar_t* const* families, size_t count);
// False while the faces prepared ahead are still being made (a start-up that a close request
// ended before the font stage): the process must then end without running the destructors of
// the libraries the preparation uses (std::_Exit).
bool FontPreparationOver();

// 0x80070057 for another version, 0x80004005 when the font system cannot start, 0x800704C7
// when a close request came while the faces prepared ahead were awaited.
Status CreateFontFactory(uint32_t version, FontFactory** factory);
// A wrapper for a font family on the device. A family that is not installed is replaced by
// a similar face (fixed-pitch for the Courier families, proportional otherwise); no face at
// all gives 0x887A0002, an unreadable face file or one that does not draw every printable
// ASCII character with ink (a truncated file) 0x80004005, a face file that cannot be read as
// a regular file of at most 64 MiB its read error, no device 0x80070057. Glyphs are prepared
// here, once.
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

// A run of strings drawn as one: between BeginTextBatch and EndTextBatch on a context, the
// strings DrawString draws there with one wrapper and colour are gathered and go out in one
// draw when the wrapper or colour changes, when the wrapper's draw is full, and at
// EndTextBatch; the picture is the one the separate draws give. Nothing else may draw on the
// context meanwhile. A backend may also draw every string at once.
void BeginTextBatch(GpuContext* context);
void EndTextBatch(GpuContext* context);
