#pragma once
// A GL 4.5 core context for GPU tests: its own Xvfb, a hidden SDL window, and the shared
// vertex array the shader service sets attribute formats on. Pixels read back bottom-up.
#include <cstdint>
#include <vector>

#include <epoxy/gl.h>

struct GlTestContext {
    void* window = nullptr;  // SDL_Window
    void* context = nullptr; // SDL_GLContext
    int width = 0;
    int height = 0;
};

// Starts Xvfb, SDL video and a width x height window with a current GL 4.5 core context,
// clip depth 0 to 1 and clockwise front faces as the device sets them. False on failure.
bool StartGlTestContext(GlTestContext& gl, int width, int height);
void StopGlTestContext(GlTestContext& gl);
// The framebuffer as RGBA bytes, rows from the window's top down.
std::vector<uint8_t> ReadFramebuffer(const GlTestContext& gl);
