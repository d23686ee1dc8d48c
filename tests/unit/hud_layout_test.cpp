// The HUD panels' element rectangles in HUD pixels, computed through the panels' own layout
// tables and transforms, against the figures the layout gives; the state colours; the disc's
// geometry; the winding of everything the panels draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "graphics/controller_panel.h"
#include "graphics/disc.h"
#include "graphics/hud_shapes.h"
#include "graphics/keyboard_panel.h"
#include "graphics/mouse_panel.h"

namespace {
// A rectangle in HUD pixels with y growing upwards, so bottom is the smaller y and height the
// upward extent.
struct Rect {
    float left = 0.0f;
    float bottom = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The vertex goes in as a row vector with w set to 1, so the translation part of the matrix moves
// it.
Float4 Transform(const ColorVertex& vertex, const Matrix4& world) {
    return TransformRow(Float4{vertex.position.x, vertex.position.y, vertex.position.z, 1.0f},
                        world);
}

// The unit quad of the shape set under an element's world matrix, in HUD pixels.
Rect ElementRect(const HudElement& element, float panelX, float panelY) {
    // The element's own matrix is composed with the transform of a panel placed at panelX, panelY;
    // the tests put keyboard and controller at (0, 300) and the mouse at (90, 330).
    const Matrix4 world = ElementWorld(element, PanelTransform(panelX, panelY));
    // Vertices 0 and 2 are read as the quad's lower-left and upper-right corners, so a mirroring
    // matrix would show up as a negative width or height.
    const Float4 lowerLeft = Transform(HudShapeSet.vertices[0], world);
    const Float4 upperRight = Transform(HudShapeSet.vertices[2], world);
    return Rect{lowerLeft.x, lowerLeft.y, upperRight.x - lowerLeft.x, upperRight.y - lowerLeft.y};
}

// Returns the first layout cap bound to the given action; the result of find_if is dereferenced
// directly, so the action must be bound to some cap in KeyboardLayout.
const KeyCap& CapOf(KeyBinding ActionBindingsRecord::*action) {
    return *std::find_if(KeyboardLayout.begin(), KeyboardLayout.end(),
                         [action](const KeyCap& cap) { return cap.action == action; });
}

// Twice the signed area of a triangle; negative when it runs clockwise with y up.
float SignedArea(Float4 a, Float4 b, Float4 c) {
    // The z part of the cross product of the edges a to b and a to c: for (0,0), (1,0), (0,1) it
    // is 1, a counter-clockwise turn, and swapping b and c gives -1.
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// A hundredth of a pixel, enough to absorb float rounding through the matrix products.
constexpr float PixelTolerance = 0.01f;
constexpr Float4 White{1.0f, 1.0f, 1.0f, 1.0f};

// The expected rectangles come from the layout figures; for example W and E share bottom 36 and
// size 22 and stand 33 pixels apart, 313.5 to 346.5.
TEST(HudLayout, ElementRectanglesInHudPixels) {
    struct Case {
        const char* name;
        HudElement element;
        float panelX;
        float panelY;
        Rect expected;
    };
    const Case cases[] = {
        {"Space", CapOf(&ActionBindingsRecord::kJump).element, 0, 300, {358.05f, -63, 154, 22}},
        {"W", CapOf(&ActionBindingsRecord::kForward).element, 0, 300, {313.5f, 36, 22, 22}},
        {"E", CapOf(&ActionBindingsRecord::kAction).element, 0, 300, {346.5f, 36, 22, 22}},
        {"A", CapOf(&ActionBindingsRecord::kLeft).element, 0, 300, {286, 3, 22, 22}},
        {"S", CapOf(&ActionBindingsRecord::kBackward).element, 0, 300, {319, 3, 22, 22}},
        {"D", CapOf(&ActionBindingsRecord::kRight).element, 0, 300, {352, 3, 22, 22}},
        {"left Shift",
         CapOf(&ActionBindingsRecord::kSprint).element,
         0,
         300,
         {226.6f, -30, 30.8f, 22}},
        {"Esc", KeyboardLayout[0].element, 0, 300, {226.105f, 102, 22, 19.8f}},
        {"function key 8 (moved left)",
         KeyboardLayout[8].element,
         0,
         300,
         {469.205f, 102, 19.8f, 19.8f}},
        {"Enter", KeyboardLayout[60].element, 0, 300, {682, 3, 30.8f, 55}},
        {"Up arrow", KeyboardLayout[82].element, 0, 300, {655.05f, -58.6f, 22, 17.6f}},
        {"Right arrow", KeyboardLayout[85].element, 0, 300, {685.85f, -85, 22, 17.6f}},
        {"mouse left", MouseLeftButtonElement, 90, 330, {301.75f, 220, 16.5f, 22}},
        {"mouse middle", MouseMiddleButtonElement, 90, 330, {328.15f, 220, 7.7f, 22}},
        {"mouse body", MouseBodyElement, 90, 330, {301.2f, 159.5f, 61.6f, 51.7f}},
        {"controller A", ControllerLayout[8].element, 0, 300, {539, 190, 11, 11}},
        {"left trigger", ControllerLayout[10].element, 0, 300, {459.25f, 228.5f, 16.5f, 16.5f}},
        {"left bumper", ControllerLayout[12].element, 0, 300, {456.5f, 228.5f, 22, 5.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r = ElementRect(c.element, c.panelX, c.panelY);
        EXPECT_NEAR(r.left, c.expected.left, PixelTolerance);
        EXPECT_NEAR(r.bottom, c.expected.bottom, PixelTolerance);
        EXPECT_NEAR(r.width, c.expected.width, PixelTolerance);
        EXPECT_NEAR(r.height, c.expected.height, PixelTolerance);
    }
}

// rowStarts holds ten entries, the last being 86, one past the final cap, so row r runs from
// rowStarts[r] up to rowStarts[r + 1]; rowBottoms holds the anchor ay shared by that row.
TEST(HudLayout, KeyboardHas86CapsInNineRowsAndSevenActionCaps) {
    // Rows by their first cap's index and the bottom edge they share (the arrows' Up key
    // stands higher than the other three).
    const size_t rowStarts[] = {0, 13, 16, 19, 33, 47, 61, 74, 82, 86};
    const float rowBottoms[] = {-0.090f, -0.078f, -0.090f, -0.105f, -0.120f,
                                -0.135f, -0.150f, -0.165f, -0.175f};
    for (size_t row = 0; row < 9; ++row) {
        SCOPED_TRACE("row " + std::to_string(row + 1));
        for (size_t i = rowStarts[row]; i < rowStarts[row + 1]; ++i) {
            // Cap 82, the Up arrow, is raised to -0.163 against its row's -0.175.
            if (i == 82) {
                EXPECT_FLOAT_EQ(KeyboardLayout[i].element.ay, -0.163f);
                continue;
            }
            EXPECT_FLOAT_EQ(KeyboardLayout[i].element.ay, rowBottoms[row]) << "cap " << i;
        }
        // Left to right within a row, apart from the Up arrow and Enter's overlap.
        for (size_t i = rowStarts[row] + 1; i < rowStarts[row + 1]; ++i) {
            // Only cap 83 is exempt, since it follows the Up arrow in the table without lying to
            // its right.
            if (i != 83) {
                EXPECT_GT(KeyboardLayout[i].element.ax, KeyboardLayout[i - 1].element.ax)
                    << "cap " << i;
            }
        }
    }
    // Caps not tied to an action carry a null action pointer.
    const auto bound = std::count_if(KeyboardLayout.begin(), KeyboardLayout.end(),
                                     [](const KeyCap& cap) { return cap.action != nullptr; });
    EXPECT_EQ(bound, 7);
    // Enter is drawn after the top letter row's last key and covers its right part.
    const Rect lastTop = ElementRect(KeyboardLayout[46].element, 0, 300);
    const Rect enter = ElementRect(KeyboardLayout[60].element, 0, 300);
    EXPECT_LT(enter.left, lastTop.left + lastTop.width);
    EXPECT_NEAR(enter.bottom + enter.height, lastTop.bottom + lastTop.height, PixelTolerance);
}

TEST(HudLayout, KeyboardSpansTheFiguresTheLayoutGives) {
    // The bounds start far outside any position, so the first rectangle sets all four.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const KeyCap& cap : KeyboardLayout) {
        const Rect r = ElementRect(cap.element, 0, 300);
        left = std::min(left, r.left);
        right = std::max(right, r.left + r.width);
        bottom = std::min(bottom, r.bottom);
        top = std::max(top, r.bottom + r.height);
    }
    EXPECT_NEAR(left, 226.1f, 0.1f);
    EXPECT_NEAR(right, 712.8f, 0.1f); // so a window narrower than ~1426 pixels clips it
    EXPECT_NEAR(bottom, -85.0f, PixelTolerance);
    EXPECT_NEAR(top, 146.0f, PixelTolerance);
}

TEST(HudLayout, ControllerBodyAndSticksInHudPixels) {
    // The body's matrix under the same panel transform the keyboard uses.
    const Matrix4 body = ControllerBodyWorld(PanelTransform(0, 300));
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    // Vertices from 4 on are bounded, leaving out the four that open the set, among them the quad
    // corners ElementRect reads.
    for (uint32_t v = 4; v < HudShapeVertexCount; ++v) {
        const Float4 p = Transform(HudShapeSet.vertices[v], body);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    EXPECT_NEAR(left, 438.625f, PixelTolerance);
    EXPECT_NEAR(right, 573.375f, PixelTolerance);
    EXPECT_NEAR(bottom, 151.5f, PixelTolerance);
    EXPECT_NEAR(top, 228.5f, PixelTolerance);
    // Turned by pi: the notch (vertices 7 and 8) rises from the bottom between the grips.
    const Float4 notch = Transform(HudShapeSet.vertices[7], body);
    // The expected height works out as 300 + 2200 * -0.054375 = 300 - 119.625 = 180.375 pixels.
    EXPECT_NEAR(notch.y, 300.0f + 2200.0f * -0.054375f, PixelTolerance);

    struct Case {
        const char* name;
        double stickX;
        float dx;
        float dy;
        float x;
        float y;
    };
    // The wells sit at y 183.4 with x 487.3 and 524.7; a full deflection moves a knob 4.4 pixels
    // along an axis, and the corner case moves it 4.4 on both axes at once, so the offset is not
    // scaled back onto a circle.
    const Case cases[] = {
        {"left well", LeftStickX, 0, 0, 487.3f, 183.4f},
        {"right well", RightStickX, 0, 0, 524.7f, 183.4f},
        {"left knob full right", LeftStickX, 1, 0, 491.7f, 183.4f},
        {"left knob full up", LeftStickX, 0, 1, 487.3f, 187.8f},
        {"right knob to a corner", RightStickX, -1, -1, 520.3f, 179.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Float3 centre = StickDiscCentre(0, 300, c.stickX, c.dx, c.dy);
        EXPECT_NEAR(centre.x, c.x, 1e-4f);
        EXPECT_NEAR(centre.y, c.y, 1e-4f);
        // The disc's own centre vertex lands there.
        ColorVertex vertices[DiscVertexCount];
        // Vertex 0 of the disc is its centre at the origin, so DiscWorld must carry it exactly
        // onto the computed centre.
        BuildDiscVertices(White, vertices);
        const Float4 drawn =
            Transform(vertices[0], DiscWorld(StickWellRadius, StickWellRadius, centre.x, centre.y));
        EXPECT_FLOAT_EQ(drawn.x, centre.x);
        EXPECT_FLOAT_EQ(drawn.y, centre.y);
    }
}

// Up is white, Pressed green, Held blue and Released red; the values 4 and 255 lie outside the
// four states and fall back to white.
TEST(HudColours, EachStateHasItsColourAndOtherValuesAreWhite) {
    struct Case {
        uint8_t state;
        Float4 colour;
    };
    const Case cases[] = {{Up, {1, 1, 1, 1}},       {Pressed, {0, 1, 0, 1}}, {Held, {0, 0, 1, 1}},
                          {Released, {1, 0, 0, 1}}, {4, {1, 1, 1, 1}},       {255, {1, 1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        const Float4 colour = ButtonStateColor(c.state);
        EXPECT_EQ(colour.x, c.colour.x);
        EXPECT_EQ(colour.y, c.colour.y);
        EXPECT_EQ(colour.z, c.colour.z);
        EXPECT_EQ(colour.w, c.colour.w);
    }
    // The overload that takes a binding is expected to colour by its state, Held giving blue.
    KeyBinding binding;
    binding.state = Held;
    EXPECT_EQ(ButtonStateColor(binding).z, 1.0f);
}

TEST(HudDisc, VerticesRunRoundTheUnitCircleFromTheCentre) {
    const Float4 colour{0.25f, 0.5f, 0.75f, 1.0f};
    ColorVertex vertices[DiscVertexCount];
    BuildDiscVertices(colour, vertices);
    EXPECT_EQ(vertices[0].position.x, 0.0f);
    EXPECT_EQ(vertices[0].position.y, 0.0f);
    for (uint32_t k = 1; k < DiscVertexCount; ++k) {
        SCOPED_TRACE(k);
        // The angle is rounded to float before the cosine and sine, so the expected values follow
        // the float steps of pi/20; forty steps make the full turn and bring vertex 41 back onto
        // vertex 1.
        const double angle = static_cast<float>((k - 1) * 3.141592653589793 / 20.0);
        EXPECT_EQ(vertices[k].position.x, static_cast<float>(std::cos(angle)));
        EXPECT_EQ(vertices[k].position.y, static_cast<float>(std::sin(angle)));
    }
    for (const ColorVertex& v : vertices) {
        EXPECT_EQ(v.position.z, 0.0f);
        EXPECT_EQ(v.color.x, colour.x);
        EXPECT_EQ(v.color.y, colour.y);
        EXPECT_EQ(v.color.z, colour.z);
        EXPECT_EQ(v.color.w, colour.w);
    }
    // A quarter turn, a half turn, and the full turn back at the start.
    EXPECT_NEAR(vertices[11].position.x, 0.0f, 1e-7f);
    // Vertex 11 is ten steps of pi/20, a quarter turn, and its sine comes out exactly 1.
    EXPECT_EQ(vertices[11].position.y, 1.0f);
    // Twenty steps give pi, so x is exactly -1.
    EXPECT_EQ(vertices[21].position.x, -1.0f);
    // Forty steps close the circle; y is compared loosely because the sine of a float 2 pi is not
    // exactly 0, while vertex 1 has y 0.
    EXPECT_EQ(vertices[41].position.x, vertices[1].position.x);
    EXPECT_NEAR(vertices[41].position.y, vertices[1].position.y, 1e-6f);
}

TEST(HudDisc, FortyTrianglesCloseTheFanAndAreClockwiseOnScreen) {
    uint32_t indices[DiscIndexCount];
    BuildDiscIndices(indices);
    // Triangles 0 to 38 fan from rim vertex t + 1 to t + 2 and back to the centre; the 40th,
    // checked below, wraps from vertex 40 to vertex 1 instead of using vertex 41.
    for (uint32_t t = 0; t < 39; ++t) {
        EXPECT_EQ(indices[3 * t], t + 1);
        EXPECT_EQ(indices[3 * t + 1], t + 2);
        EXPECT_EQ(indices[3 * t + 2], 0u);
    }
    EXPECT_EQ(indices[117], 40u);
    EXPECT_EQ(indices[118], 1u);
    EXPECT_EQ(indices[119], 0u);
    EXPECT_EQ(*std::max_element(std::begin(indices), std::end(indices)), 40u)
        << "vertex 41 is never referenced";

    ColorVertex vertices[DiscVertexCount];
    BuildDiscVertices(White, vertices);
    struct Case {
        float rx;
        float ry;
    };
    // A circle and an ellipse twice as wide as it is tall, both centred at (100, -50), must keep
    // every triangle clockwise and their axes unrotated.
    for (const Case& c : {Case{15.4f, 15.4f}, Case{20.0f, 10.0f}}) {
        SCOPED_TRACE(c.rx);
        const Matrix4 world = DiscWorld(c.rx, c.ry, 100.0f, -50.0f);
        for (uint32_t t = 0; t < 40; ++t) {
            // A negative signed area means clockwise with y up, the winding every triangle here
            // must have.
            EXPECT_LT(SignedArea(Transform(vertices[indices[3 * t]], world),
                                 Transform(vertices[indices[3 * t + 1]], world),
                                 Transform(vertices[indices[3 * t + 2]], world)),
                      0.0f)
                << "triangle " << t;
        }
        // An axis-aligned ellipse: rx across, ry up.
        const Float4 side = Transform(vertices[1], world);
        const Float4 top = Transform(vertices[11], world);
        EXPECT_NEAR(std::fabs(side.x - 100.0f), c.rx, 1e-4f);
        EXPECT_NEAR(side.y, -50.0f, 1e-4f);
        EXPECT_NEAR(top.y, -50.0f + c.ry, 1e-4f);
    }
}

TEST(HudShapes, QuadAndTurnedSilhouetteAreClockwiseOnScreen) {
    // An arbitrary position and size; only the winding is checked.
    const HudElement someElement{0.1f, -0.05f, 0.01f, 0.02f};
    struct Case {
        const char* name;
        Matrix4 world;
        uint32_t start;
        uint32_t count;
    };
    const Case cases[] = {
        {"unit quad", ElementWorld(someElement, PanelTransform(0, 300)), UnitQuadStartIndex,
         UnitQuadIndexCount},
        {"silhouette", ControllerBodyWorld(PanelTransform(0, 300)), SilhouetteStartIndex,
         SilhouetteIndexCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Indices are read three at a time, one triangle each, from the range's start to its end.
        for (uint32_t i = c.start; i < c.start + c.count; i += 3) {
            const uint32_t* t = &HudShapeSet.indices[i];
            EXPECT_LT(SignedArea(Transform(HudShapeSet.vertices[t[0]], c.world),
                                 Transform(HudShapeSet.vertices[t[1]], c.world),
                                 Transform(HudShapeSet.vertices[t[2]], c.world)),
                      0.0f)
                << "triangle from index " << i;
        }
    }
}
} // namespace
