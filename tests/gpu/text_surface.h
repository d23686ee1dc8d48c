#pragma once
// Where the text tests draw: a width x height target of the graphics backend the test is built
// for (a GL 4.5 context on Linux, the program's Direct3D 11 device on Windows), cleared to
// black and read back as RGBA rows from the top. The font wrappers are made with its device
// and draw with its context.
#include <cstdint>
#include <vector>

#include "platform/gpu_types.h"

bool StartTextSurface(int width, int height);
void StopTextSurface();
void ClearTextSurface();
std::vector<uint8_t> ReadTextSurface();
GpuDevice* TextSurfaceDevice();
GpuContext* TextSurfaceContext();
