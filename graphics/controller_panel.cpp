/*
 * Draws the first controller slot's panel in one pass. The silhouette comes first, as an indexed
 * draw from the shape data already in the bound buffers, placed by the body's world matrix. The
 * fourteen button quads follow through DrawPanelElements, each tinted by ButtonStateColor of its
 * button's record. The four stick discs come last, because each DrawDisc call overwrites the
 * shared vertex and index buffers that the silhouette draw reads. BeginPanel is called before
 * anything is drawn.
 */
#include "graphics/controller_panel.h"
#include "graphics/blending.h"

#include "graphics/disc.h"
#include "graphics/draw_buffers.h"
#include "graphics/draw_primitives.h"
#include "graphics/graphics_context.h"

namespace {
// A white tint multiplies every channel by 1, so each disc keeps its vertex colour unchanged.
constexpr Float4 White{1.0f, 1.0f, 1.0f, 1.0f};

// Equal radii make the disc a circle; DrawDisc mirrors it in x, which does not change a circle.
void DrawStickDisc(float radius, Float3 centre, Float4 color) {
    DrawDisc(radius, radius, centre.x, centre.y, GraphicsContext.context, DrawBuffers.vertexBuffer,
             DrawBuffers.indexBuffer, DrawBuffers.constantBuffer, color, White);
}
} // namespace

const ControllerElement ControllerLayout[ControllerElementCount] = {
    {{0.225f, -0.045f, 0.0045f, 0.004f}, BackButton},
    {{0.235f, -0.045f, 0.0045f, 0.004f}, StartButton},
    {{0.2075f, -0.045f, 0.005f, 0.005f}, DPadLeftButton},
    {{0.2175f, -0.045f, 0.005f, 0.005f}, DPadRightButton},
    {{0.2125f, -0.050f, 0.005f, 0.005f}, DPadDownButton},
    {{0.2125f, -0.040f, 0.005f, 0.005f}, DPadUpButton},
    {{0.2425f, -0.045f, 0.005f, 0.005f}, XButton},
    {{0.2525f, -0.045f, 0.005f, 0.005f}, BButton},
    {{0.2475f, -0.050f, 0.005f, 0.005f}, AButton},
    {{0.2475f, -0.040f, 0.005f, 0.005f}, YButton},
    {{0.2125f, -0.0325f, 0.0075f, 0.0075f}, LeftTriggerButton},
    {{0.2475f, -0.0325f, 0.0075f, 0.0075f}, RightTriggerButton},
    {{0.2125f, -0.0325f, 0.010f, 0.0025f}, LeftBumperButton},
    {{0.2475f, -0.0325f, 0.010f, 0.0025f}, RightBumperButton},
};

// Points are row vectors multiplied on the left, so the leftmost matrix acts first: turn, then
// scale, then move to the anchor, then apply the panel transform. For example, the silhouette
// point (1, 0) turns to about (-1, 0), scales to (-0.0175, 0) and moves to (0.2125, -0.05) before
// the panel matrix applies.
Matrix4 ControllerBodyWorld(const Matrix4& panel) {
    const Matrix4 turned =
        MatrixMultiply(MatrixRotationZ(ControllerBodyAngle),
                       MatrixScaling(ControllerBodyScale, ControllerBodyScale, 1.0f));
    return MatrixMultiply(
        MatrixMultiply(turned, MatrixTranslation(ControllerBodyX, ControllerBodyY, 0.0f)), panel);
}

Float3 StickDiscCentre(float x, float y, double stickX, float dx, float dy) {
    // For example, x = 100, LeftStickX and dx = 0.5 give 100 + 487.3 + 2.2 = 589.5; y = 50 and dy
    // = -1 give 50 - 116.6 - 4.4 = -71.0.
    return Float3{
        static_cast<float>(static_cast<double>(x) + stickX + StickTravel * static_cast<double>(dx)),
        static_cast<float>(static_cast<double>(y) + StickY + StickTravel * static_cast<double>(dy)),
        0.0f};
}

void DrawControllerPanel(float x, float y) {
    // Slot 0 is shown whether or not a controller is connected to it.
    const ControllerSlot& slot = ControllerSlots[0];
    BeginPanel(x, y);
    GpuContext* context = GraphicsContext.context;
    SetDrawConstants(ControllerBodyWorld(SceneMatrices.objectWorld), SceneMatrices.screenView,
                     SceneMatrices.screenProjection, context, DrawBuffers.constantBuffer,
                     InactiveGrey);
    UseBlendingFor(context, InactiveGrey.w);
    // This draw reads the shape set at SilhouetteStartIndex in the bound index buffer, so it must
    // run before any disc upload replaces that set.
    GpuDrawIndexed(context, SilhouetteIndexCount, SilhouetteStartIndex, 0);
    // The table is split into parallel element and tint arrays, in table order, for
    // DrawPanelElements.
    HudElement elements[ControllerElementCount];
    Float4 tints[ControllerElementCount];
    for (size_t i = 0; i < ControllerElementCount; ++i) {
        elements[i] = ControllerLayout[i].element;
        tints[i] = ButtonStateColor(slot.records[ControllerLayout[i].button]);
    }
    DrawPanelElements(elements, tints, ControllerElementCount);
    // Each well is centred at its stick's rest position, with zero deflection.
    DrawStickDisc(StickWellRadius, StickDiscCentre(x, y, LeftStickX, 0.0f, 0.0f), InactiveGrey);
    DrawStickDisc(StickWellRadius, StickDiscCentre(x, y, RightStickX, 0.0f, 0.0f), InactiveGrey);
    // Each knob moves with its stick's deflection and takes the colour of the stick's click
    // button.
    DrawStickDisc(StickKnobRadius,
                  StickDiscCentre(x, y, LeftStickX, slot.leftX.Delta, slot.leftY.Delta),
                  ButtonStateColor(slot.records[LeftStickButton]));
    DrawStickDisc(StickKnobRadius,
                  StickDiscCentre(x, y, RightStickX, slot.rightX.Delta, slot.rightY.Delta),
                  ButtonStateColor(slot.records[RightStickButton]));
}
