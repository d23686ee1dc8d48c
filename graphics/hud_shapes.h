#pragma once
// What the three HUD input panels share: the shape set they upload, the element transform in
// panel units, the colours and the state-to-colour rule.
//
// HUD space is the screen space of screenView and screenProjection: pixels from the window
// centre, y up, z = 0. A panel is drawn at an origin (x, y) in HUD pixels; inside it,
// positions and sizes are panel units of PanelScale pixels. An element is the unit quad
// scaled by (w, h) and moved by (ax, ay): (ax, ay) is the midpoint of its bottom edge.
#include <cstdint>

#include "graphics/color_vertex.h"
#include "input/input_state.h"
#include "math/matrices.h"

inline constexpr float PanelScale = 2200.0f;

inline constexpr Float4 InactiveGrey{0.4f, 0.4f, 0.4f, 1.0f};

// Twelve white vertices at z = 0: the unit quad (0 to 3, x from -0.5 to 0.5, y from 0 to 1)
// and the controller silhouette (4 to 11).
inline constexpr uint32_t HudShapeVertexCount = 12;
inline constexpr uint32_t HudShapeIndexCount = 24;
// The unit quad is 6 indices from index 0, the silhouette 18 from index 6; both clockwise
// on screen.
inline constexpr uint32_t UnitQuadStartIndex = 0;
inline constexpr uint32_t UnitQuadIndexCount = 6;
inline constexpr uint32_t SilhouetteStartIndex = 6;
inline constexpr uint32_t SilhouetteIndexCount = 18;

struct HudShapeSetRecord {
    ColorVertex vertices[HudShapeVertexCount];
    uint32_t indices[HudShapeIndexCount];
};

extern const HudShapeSetRecord HudShapeSet;

// White for Up and for any value above Released, green for Pressed, blue for Held, red for
// Released.
Float4 ButtonStateColor(uint8_t state);
Float4 ButtonStateColor(const KeyBinding& binding);

// One element in panel units: bottom-edge midpoint (ax, ay), width w, height h.
struct HudElement {
    float ax = 0.0f;
    float ay = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

// Scale by PanelScale, then move to (x, y).
Matrix4 PanelTransform(float x, float y);
// Scale by (w, h), then move to (ax, ay).
Matrix4 ElementTransform(const HudElement& element);
// The element transform, then the panel transform.
Matrix4 ElementWorld(const HudElement& element, const Matrix4& panel);

// The common panel start: uploads HudShapeSet, sets the triangle-list topology and stores
// the panel transform of (x, y) into SceneMatrices.objectWorld.
void BeginPanel(float x, float y);
// One element of the panel begun last: the unit quad under the element's world matrix,
// tinted. A failed constant upload still draws.
void DrawPanelElement(const HudElement& element, Float4 tint);
// The elements of the panel begun last, as DrawPanelElement draws them one by one, in one
// upload and draw (a few when they outgrow the draw buffers). The unit quads are placed on the
// CPU and drawn under an identity world: their corners lie at 0 and +-0.5 of the element's
// scale, so every product of the placement is exact and the sums round as the vertex stage
// rounds them, and the picture is the same to the bit. The tint becomes the vertex colour.
// Leaves the draw buffers holding the elements, not the shape set. A batch whose vertices or
// indices cannot be copied is skipped (its draw would read what nothing wrote); with a failed
// constant upload it is drawn under the constants last written.
void DrawPanelElements(const HudElement* elements, const Float4* tints, size_t count);
