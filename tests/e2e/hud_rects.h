#pragma once
// Where the HUD's caps, buttons and stick discs stand in a window, from figures of the tests'
// own: tests/data/hud_rects_<width>x<height>.txt, written by tests/data/make_hud_rects.py from
// the panels' layout as designed, never from the tables the program draws with, so that a
// fault in those tables moves a cap away from its probe. Free of X11's headers and of the
// system's own (X defines a macro named Status), so that every test can include it.
#include <string>
#include <vector>

// A rectangle of the figures (for a stick, a disc's bounding square); edges in thousandths of
// a pixel from the window's top-left corner, y down.
struct HudRect {
    std::string panel; // key, mouse, controller or stick
    std::string name;
    unsigned colour = 0; // 0xRRGGBB with nothing pressed: white (bound) or grey
    long left = 0;
    long right = 0;
    long top = 0;
    long bottom = 0;
};

// The figures for a width x height window, in drawing order. A missing file or a line that
// cannot be read fails the test that reads it.
std::vector<HudRect> ReadHudRects(int width, int height);
// The ones of a panel, in drawing order.
std::vector<HudRect> PanelRects(const std::vector<HudRect>& rects, const std::string& panel);
// The one of a panel with that name; a failure of the test (and an empty rectangle) when
// there is none.
HudRect FindHudRect(const std::vector<HudRect>& rects, const std::string& panel,
                    const std::string& name);

struct WindowPoint {
    int column = 0; // from the window's left edge
    int row = 0;    // from its top edge
};

// The pixel that holds a point given in thousandths of a pixel.
WindowPoint PixelAt(long x, long y);
// The pixel that holds a rectangle's centre.
WindowPoint CentrePixel(const HudRect& r);

// Pixels of a stick's well ("Left" or "Right") outside its knob at rest, each midway between
// the knob's edge and the well's: left of the knob, right of it and above it.
struct StickRing {
    WindowPoint left;
    WindowPoint right;
    WindowPoint above;
};
StickRing StickRingOf(const std::vector<HudRect>& rects, const std::string& side);

// The pixels a rectangle fills, columns [left, right) and rows [top, bottom): those whose
// centre lies inside, a centre on the left or top edge inside and one on the right or bottom
// edge outside (the top-left rule both builds' devices follow).
struct PixelSpan {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
PixelSpan FilledPixels(const HudRect& r);
