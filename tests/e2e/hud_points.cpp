/*
 * Maps elements of the program's own panel layout tables to window pixels. CentreOf takes each
 * element's local point (0, 0.5) through the element's world transform, built on the panel's
 * transform at a fixed panel position, and ToWindow turns the result, centred with y up, into a
 * column and row counted from the top-left. Keyboard caps and controller quads come out in table
 * order, and a cap counts as bound when it has an action.
 */
#include "e2e/hud_points.h"

#include <cmath>

#include "graphics/controller_panel.h"
#include "graphics/keyboard_panel.h"
#include "graphics/mouse_panel.h"

namespace {
WindowPoint ToWindow(float x, float y, int width, int height) {
    return WindowPoint{static_cast<int>(std::floor(static_cast<float>(width / 2) + x)),
                       static_cast<int>(std::floor(static_cast<float>(height / 2) - y))};
}

WindowPoint CentreOf(const HudElement& element, float panelX, float panelY, int width, int height) {
    const Float4 p = TransformRow(Float4{0.0f, 0.5f, 0.0f, 1.0f},
                                  ElementWorld(element, PanelTransform(panelX, panelY)));
    return ToWindow(p.x, p.y, width, height);
}
} // namespace

std::vector<CapPoint> KeyboardCapPoints(int width, int height) {
    std::vector<CapPoint> points;
    for (const KeyCap& cap : KeyboardLayout) {
        points.push_back(
            CapPoint{CentreOf(cap.element, 0.0f, 300.0f, width, height), cap.action != nullptr});
    }
    return points;
}

WindowPoint MouseButtonPoint(int button, int width, int height) {
    const HudElement buttons[] = {MouseLeftButtonElement, MouseMiddleButtonElement,
                                  MouseRightButtonElement};
    return CentreOf(buttons[button], 90.0f, 330.0f, width, height);
}

WindowPoint StickWellCentre(int stick, int width, int height) {
    const Float3 c =
        StickDiscCentre(0.0f, 300.0f, stick == 0 ? LeftStickX : RightStickX, 0.0f, 0.0f);
    return ToWindow(c.x, c.y, width, height);
}

std::vector<WindowPoint> ControllerButtonPoints(int width, int height) {
    std::vector<WindowPoint> points;
    for (const ControllerElement& element : ControllerLayout) {
        points.push_back(CentreOf(element.element, 0.0f, 300.0f, width, height));
    }
    return points;
}
