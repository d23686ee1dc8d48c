#pragma once
// Where the HUD panels' elements stand in the window, from the panels' own layout tables, for
// tests whose sources see X11's headers and so cannot include the system's own (X defines a
// macro named Status).
#include <vector>

#include "e2e/hud_colours.h"

struct WindowPoint {
    int column = 0; // from the window's left edge
    int row = 0;    // from its top edge
};

struct CapPoint {
    WindowPoint centre;
    bool bound = false; // one of the seven action caps
};

// Cap indices in drawing order: the seven caps of the actions, and the up arrow.
inline constexpr int CapW = 35;
inline constexpr int CapE = 36;
inline constexpr int CapA = 48;
inline constexpr int CapS = 49;
inline constexpr int CapD = 50;
inline constexpr int CapLeftShift = 61;
inline constexpr int CapSpace = 78;
inline constexpr int CapUpArrow = 82;

// The 0xRRGGBB colour of a cap or button in a state (a digit of frames.txt): white when an
// action is bound to it and it is up, grey when nothing is bound; green in the frame of its
// press, blue while held, red in the frame of its release.
inline unsigned ButtonStateColour(char digit, bool bound) {
    switch (digit) {
    case '1':
        return HudColour::Green;
    case '2':
        return HudColour::Blue;
    case '3':
        return HudColour::Red;
    default:
        return bound ? HudColour::White : HudColour::Grey;
    }
}

// The centres of the 86 caps in drawing order, the keyboard panel at (0, 300) in a window of
// width x height pixels.
std::vector<CapPoint> KeyboardCapPoints(int width, int height);
// The centre of mouse button 0 (left), 1 (middle) or 2 (right), the panel at (90, 330).
WindowPoint MouseButtonPoint(int button, int width, int height);
// The centre of the left (0) or right (1) stick well, the controller panel at (0, 300).
WindowPoint StickWellCentre(int stick, int width, int height);
// The centres of the controller panel's fourteen button quads.
std::vector<WindowPoint> ControllerButtonPoints(int width, int height);
