#pragma once
// Which face file draws a font family: fontconfig's choice, with a preferred face for the
// fixed-pitch families so that the system's text looks the same whatever else is installed.
#include <vector>

#include <fontconfig/fontconfig.h>

#include "platform/status.h"

// The face file (zero-terminated path in file) and its index for the family. For "Courier"
// and "Courier New" an installed Liberation Mono comes first, since it draws crisp at the
// system's 10 pixels; otherwise fontconfig's aliases, then the generic family (monospace for
// the Courier families, sans-serif for the others). 0x887A0002 when no face is found.
Status FindFaceFile(FcConfig* config, const wchar_t* family, std::vector<char>* file, int* index);

// Drops fontconfig's configuration of every live font factory: only looking a face up needs
// it, and the next lookup loads it again (font_wrapper.cpp).
void ReleaseFontLookups();
