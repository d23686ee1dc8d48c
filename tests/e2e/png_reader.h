#pragma once
// Reading the program's frame pictures: 8-bit RGB PNG files, not interlaced, as its writer
// makes them (any of the five row filters is accepted).
#include <cstdint>
#include <string>
#include <vector>

struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row after row from the top

    uint32_t At(uint32_t column, uint32_t row) const { return pixels[row * width + column]; }
};

// Reads the file into picture; false when it cannot be read or is not such a PNG (a bad
// signature, chunk or checksum, another colour type or depth, pixel data that does not inflate
// to the picture's size).
bool ReadPng(const std::string& path, PngPicture& picture);
