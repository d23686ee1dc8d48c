#pragma once
// The device as the program sets it up, for the HUD panel tests: a 1600 x 900 window on a
// private X server, the device stage, the real Shaders/*.hlsl, the draw buffers, and the
// screen-space state RenderFrame sets before the panels (depth testing off, the plain
// program). Pixels are read back from the render target. The panels' caps and buttons are
// found through the tests' own figures for the window, tests/data/hud_rects_1600x900.txt.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/hud_rects.h"
#include "math/matrices.h"

inline constexpr int PanelWidth = 1600;
inline constexpr int PanelHeight = 900;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);

inline constexpr Rgb GreyRgb{102, 102, 102};
inline constexpr Rgb WhiteRgb{255, 255, 255};
inline constexpr Rgb GreenRgb{0, 255, 0};
inline constexpr Rgb BlueRgb{0, 0, 255};
inline constexpr Rgb RedRgb{255, 0, 0};

// False when the display, the device, the shaders or the buffers cannot be had.
bool StartPanelDevice();
void StopPanelDevice();
// BeginFrame, then depth testing off and the plain program, as before the keyboard panel.
void BeginScreenSpaceFrame();

// A point in HUD pixels: from the window centre, y up.
struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

// The whole render target, read once after the draws issued so far.
struct Frame {
    std::vector<uint8_t> rgba; // rows from the top
    // The pixel that holds the HUD point (x, y): pixels from the centre, y up.
    Rgb At(float x, float y) const;
    Rgb AtPixel(int column, int row) const;
    Rgb At(WindowPoint p) const { return AtPixel(p.column, p.row); }
};
Frame ReadFrame();

// The figures of the PanelWidth x PanelHeight window, read once; and the one of a panel with a
// name (an empty rectangle and a failure of the test when there is none).
const std::vector<HudRect>& PanelFigures();
HudRect PanelFigure(const char* panel, const std::string& name);
// The centre of a rectangle of the figures as a HUD point.
Point HudCentre(const HudRect& r);

// The centre of the pixels of one colour within halfWidth and halfHeight pixels of a HUD
// point, in HUD pixels; far off the screen when there is none.
Point ColourCentre(const Frame& frame, Point around, int halfWidth, int halfHeight, Rgb colour);
