#pragma once
// Where the text and shader program tests draw: a width x height target of the graphics
// backend the test is built for (a GL 4.5 context on Linux, the program's Direct3D 11 device
// on Windows), cleared to black and read back as RGBA rows from the top. Font wrappers and
// shader programs are made with its device and draw with its context.
#include <cstdint>
#include <vector>

#include "platform/gpu_types.h"

bool StartTestSurface(int width, int height);
void StopTestSurface();
void ClearTestSurface();
std::vector<uint8_t> ReadTestSurface();
GpuDevice* TestSurfaceDevice();
GpuContext* TestSurfaceContext();
// Draws a triangle list of vertices (stride bytes each) through the bound program, the
// constants in the vertex stage's constant buffer 0.
void DrawTestTriangles(const void* vertices, uint32_t stride, uint32_t count, const void* constants,
                       uint32_t constantBytes);
