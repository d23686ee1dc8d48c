#pragma once
// The controller panel: a grey silhouette, fourteen buttons in the colours of their states,
// and two sticks, each a grey well with a knob that follows the stick's deflection. It shows
// the first controller slot, connected or not.
#include <cstddef>

#include "graphics/hud_shapes.h"
#include "input/input_state.h"

// The silhouette is turned by pi (single precision), scaled by BodyScale and moved to the
// body anchor: its wide straight edge on top, the grips and the notch below.
inline constexpr float ControllerBodyAngle = 3.1415927f;
inline constexpr float ControllerBodyScale = 0.0175f;
inline constexpr float ControllerBodyX = 0.23f;
inline constexpr float ControllerBodyY = -0.05f;

struct ControllerElement {
    HudElement element;
    ControllerButtonIndex button;
};

// The fourteen button quads in drawing order; each bumper comes after the trigger of its
// side and covers the trigger's bottom strip.
inline constexpr size_t ControllerElementCount = 14;
extern const ControllerElement ControllerLayout[ControllerElementCount];

// Stick discs in HUD pixels from the panel origin; the knob moves StickTravel pixels per unit
// of deflection.
inline constexpr double LeftStickX = 487.3;
inline constexpr double RightStickX = 524.7;
inline constexpr double StickY = -116.6;
inline constexpr double StickTravel = 4.4;
inline constexpr float StickWellRadius = 15.4f;
inline constexpr float StickKnobRadius = 9.9f;

// The body's world matrix for a panel transform.
Matrix4 ControllerBodyWorld(const Matrix4& panel);
// The centre of a disc at (stickX + travel * dx, StickY + travel * dy) from the panel origin
// (x, y), summed in double and rounded to single precision.
Float3 StickDiscCentre(float x, float y, double stickX, float dx, float dy);

// Draws the panel with its origin at (x, y) HUD pixels; the discs come last, so their uploads
// replace the shape set.
void DrawControllerPanel(float x, float y);
