#include "graphics/mouse_panel.h"

#include "input/input_state.h"

void DrawMousePanel(float x, float y) {
    BeginPanel(x, y);
    DrawPanelElement(MouseLeftButtonElement, ButtonStateColor(*MouseButtons[0]));
    DrawPanelElement(MouseMiddleButtonElement, ButtonStateColor(*MouseButtons[1]));
    DrawPanelElement(MouseRightButtonElement, ButtonStateColor(*MouseButtons[2]));
    DrawPanelElement(MouseBodyElement, InactiveGrey);
}
