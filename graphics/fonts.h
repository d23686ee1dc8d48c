#pragma once
// The text renderer: a font factory and two font wrappers, and the one buffer every text is
// formatted into before it is drawn.
#include <cstddef>

#include "platform/font_wrapper.h"
#include "platform/status.h"

struct FontSetRecord {
    FontFactory* factory = nullptr;
    FontWrapper* arialFont = nullptr;   // created and released, never drawn with
    FontWrapper* courierFont = nullptr; // every text of the system
};

extern FontSetRecord FontSet;

inline constexpr size_t TextBufferCapacity = 64; // wide characters, terminator included
extern wchar_t TextBuffer[TextBufferCapacity];

// Formats into a text buffer (swprintf-style); a longer text is cut to 63 characters.
void FormatText(wchar_t (&out)[TextBufferCapacity], const wchar_t* format, ...);
// FormatText into TextBuffer.
void FormatTextBuffer(const wchar_t* format, ...);

// Draws TextBuffer with the Courier wrapper as every text of the system is drawn: size 10,
// opaque white, its top-left corner at (x, y) in pixels from the window's top-left corner.
void DrawCourierText(float x, float y);

// The fifth start-up stage: the factory, then the Arial and Courier wrappers. 0, or
// LastStatus after a reported failure (codes 64 and 65).
Status LoadFonts();
// Starts preparing the faces LoadFonts asks for (Arial and Courier) while start-up goes on.
void PrepareFonts();
// Shutdown: releases the factory, then Arial, then Courier, each where present.
void ReleaseFiles();
