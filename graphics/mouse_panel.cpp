/*
 * Draws the mouse panel in one call: three button elements tinted by the states of their records,
 * over a grey body.
 */
#include "graphics/mouse_panel.h"

#include "input/input_state.h"

void DrawMousePanel(float x, float y) {
    BeginPanel(x, y);
    const HudElement elements[] = {MouseLeftButtonElement, MouseMiddleButtonElement,
                                   MouseRightButtonElement, MouseBodyElement};
    // MouseButtons entries 0, 1 and 2 tint the left, middle and right elements, in the order the
    // elements are listed.
    const Float4 tints[] = {ButtonStateColor(*MouseButtons[0]), ButtonStateColor(*MouseButtons[1]),
                            ButtonStateColor(*MouseButtons[2]), InactiveGrey};
    DrawPanelElements(elements, tints, 4);
}
