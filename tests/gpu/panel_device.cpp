/*
 * Runs the panel tests' device: it starts the display, window, device and shaders, begins frames
 * with depth testing off and the plain program, and reads the render target into a Frame. It also
 * maps between three coordinate systems. Window points are centred with y up. Pixels count columns
 * and rows from the top left. Figures hold edges in thousandths of a pixel. StartPanelDevice must
 * succeed before frames are drawn or read, and the figures are read once and cached.
 */
#include "gpu/panel_device.h"

#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "gpu/test_display.h"
#include "gpu/test_window.h"
#include "graphics/device.h"
#include "graphics/draw_buffers.h"
#include "graphics/frame.h"
#include "graphics/hardware_enumeration.h"
#include "graphics/shader_programs.h"

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool StartPanelDevice() {
    // The shaders are read from ./Shaders, as the program reads them from its folder.
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    // A missing variable or a failed chdir ends startup before any display is made.
    if (source == nullptr || chdir(source) != 0) {
        return false;
    }
    if (!StartTestDisplay(PanelWidth, PanelHeight)) {
        return false;
    }
    // Each step runs only if the ones before it succeeded.
    return ShowTestMainWindow(PanelWidth, PanelHeight) && EnumerateHardware() == StatusOk &&
           InitializeD3D11() == StatusOk && LoadShaders() == StatusOk &&
           LoadStartingGraphics() == StatusOk;
}

void StopPanelDevice() {
    // CleanD3D11 runs only once a swap chain exists, so stopping can follow a start that failed
    // partway.
    if (GraphicsContext.swapChain != nullptr) {
        CleanD3D11();
    }
    StopTestDisplay();
}

void BeginScreenSpaceFrame() {
    BeginFrame();
    // Depth testing is turned off for the frame, so each panel draw covers what was drawn before
    // it regardless of depth.
    BindDepthStencilState(GraphicsContext.context, GraphicsContext.depthDisabledState, 1);
    BindShaderProgram(PlainProgram);
}

Rgb Frame::AtPixel(int column, int row) const {
    if (column < 0 || row < 0 || column >= PanelWidth || row >= PanelHeight) {
        // Points off the frame give (-1, -1, -1) instead of reading outside rgba.
        return Rgb{-1, -1, -1};
    }
    // Rows are stored top-down at four bytes per pixel; on a 1600-wide frame, column 2 of row 1
    // starts at (1600 + 2) * 4 = 6408.
    const size_t i = (static_cast<size_t>(row) * PanelWidth + static_cast<size_t>(column)) * 4;
    return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
}

Rgb Frame::At(float x, float y) const {
    // The centre of the frame is point (0, 0) and y grows upward; on a 1600 x 900 frame, x = -0.5
    // floors to column 799.
    const auto column = static_cast<int>(std::floor(PanelWidth / 2.0f + x));
    const auto row = static_cast<int>(std::floor(PanelHeight / 2.0f - y));
    return AtPixel(column, row);
}

Frame ReadFrame() {
    Frame frame;
    frame.rgba.resize(size_t{PanelWidth} * PanelHeight * 4);
    ReadRenderTargetPixels(GraphicsContext.context, GraphicsContext.renderTargetView, 0, 0,
                           PanelWidth, PanelHeight, frame.rgba.data());
    return frame;
}

const std::vector<HudRect>& PanelFigures() {
    // Read on the first call only and shared by every later test.
    static const std::vector<HudRect> figures = ReadHudRects(PanelWidth, PanelHeight);
    return figures;
}

HudRect PanelFigure(const char* panel, const std::string& name) {
    return FindHudRect(PanelFigures(), panel, name);
}

Point HudCentre(const HudRect& r) {
    // The middle of two edges, in pixels.
    const auto middle = [](long a, long b) { return static_cast<double>(a + b) / 2000.0; };
    return Point{static_cast<float>(middle(r.left, r.right) - PanelWidth / 2.0),
                 static_cast<float>(PanelHeight / 2.0 - middle(r.top, r.bottom))};
}

Point ColourCentre(const Frame& frame, Point around, int halfWidth, int halfHeight, Rgb colour) {
    double sumX = 0.0;
    double sumY = 0.0;
    int count = 0;
    const int column0 = PanelWidth / 2 + static_cast<int>(std::floor(around.x));
    const int row0 = PanelHeight / 2 - static_cast<int>(std::floor(around.y));
    for (int row = row0 - halfHeight; row <= row0 + halfHeight; ++row) {
        for (int column = column0 - halfWidth; column <= column0 + halfWidth; ++column) {
            if (frame.AtPixel(column, row) == colour) {
                // Each matching pixel counts at its centre; column 800 on a 1600-wide frame adds x
                // = 0.5.
                sumX += column + 0.5 - PanelWidth / 2.0;
                sumY += PanelHeight / 2.0 - (row + 0.5);
                ++count;
            }
        }
    }
    if (count == 0) {
        // With no pixel of the colour, the result is a point far from any well, so nearness checks
        // on it fail.
        return Point{-1e6f, -1e6f};
    }
    return Point{static_cast<float>(sumX / count), static_cast<float>(sumY / count)};
}
