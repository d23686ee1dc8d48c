#pragma once
// A PNG file of a window's picture, given as RGBA (8 bits a channel, the top row first). The
// file holds the colour without the alpha channel, since a window shows its pixels opaque.
// The pixels are stored without compression (zlib's stored blocks), so the writer needs no
// library and is exact.
#include <cstdint>
#include <cstdio>

// Writes the picture; false when a write fails.
bool WritePng(std::FILE* file, const uint8_t* rgba, uint32_t width, uint32_t height);
