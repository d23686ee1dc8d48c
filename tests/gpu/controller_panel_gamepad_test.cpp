// The controller panel fed through the real gamepad and raw-input services: an SDL virtual
// controller's button and stick reach slot 0 through the HID reports the frame loop's drain
// hands to the input handler, and show in the rendered picture where the tests' own figures
// (tests/data/hud_rects_1600x900.txt) put the A button and the left stick.
#include <gtest/gtest.h>

#include <cstdint>

#include "gpu/panel_device.h"
#include "graphics/controller_panel.h"
#include "input/button_states.h"
#include "input/input_stage.h"
#include "input/input_tables.h"
#include "input/raw_input_handler.h"
#include "platform/virtual_pad.h"
#include "platform/window.h"

namespace {
// The frame loop's drain: every input message goes to the input handler.
void Drain() {
    WindowMessage message;
    while (PeekWindowMessage(&message)) {
        if (message.message == WindowMessageInput) {
            HandleRawInput(message);
        }
    }
}

void EndFrame() {
    RollOverButtons();
}

Frame RenderPanel() {
    BeginScreenSpaceFrame();
    DrawControllerPanel(0.0f, 300.0f);
    return ReadFrame();
}

// The knob's centre from its white pixels in 15 rows around a row 3 pixels below the well's
// centre: rows clear of the D-pad's lowest key, which is white too and reaches into the
// columns looked at. The knob is symmetric about its centre column, so its x is exact.
float KnobX(const Frame& frame, Point well) {
    return ColourCentre(frame, Point{well.x, well.y - 3.0f}, 16, 7, WhiteRgb).x;
}

TEST(ControllerPanelGamepad, PressingAAndDeflectingTheLeftStickShowInThePicture) {
    ASSERT_TRUE(StartPanelDevice());
    BuildInputTables();
    for (ControllerSlot& slot : ControllerSlots) {
        BuildControllerSlot(slot);
    }
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    ASSERT_EQ(RegisterInputDevices(), StatusOk);
    VirtualPad pad = Attach("panel pad");
    Drain();
    const WindowPoint a = CentrePixel(PanelFigure("controller", "A"));
    const Point well = HudCentre(PanelFigure("stick", "LeftWell"));

    Frame frame = RenderPanel();
    EXPECT_EQ(frame.At(a), WhiteRgb);
    const float restX = KnobX(frame, well);
    EXPECT_NEAR(restX, well.x, 0.3f);

    SetButton(pad, SDL_CONTROLLER_BUTTON_A, true);
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, INT16_MAX);
    Drain();
    ASSERT_TRUE(ControllerSlots[0].connected);
    frame = RenderPanel();
    EXPECT_EQ(frame.At(a), GreenRgb) << "the frame of the press";
    // Full right is 32767 / 32768 of a unit after the dead zone: 4.4 pixels.
    EXPECT_NEAR(KnobX(frame, well) - restX, 4.4f, 0.2f);

    EndFrame();
    frame = RenderPanel();
    EXPECT_EQ(frame.At(a), BlueRgb) << "held";
    EXPECT_NEAR(KnobX(frame, well) - restX, 4.4f, 0.2f)
        << "a stick held still keeps its deflection";

    SetButton(pad, SDL_CONTROLLER_BUTTON_A, false);
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    Drain();
    frame = RenderPanel();
    EXPECT_EQ(frame.At(a), RedRgb) << "the frame of the release";
    EXPECT_NEAR(KnobX(frame, well), restX, 0.2f);
    EndFrame();
    EXPECT_EQ(RenderPanel().At(a), WhiteRgb);

    Detach(pad);
    Drain();
    StopPanelDevice();
}
} // namespace
