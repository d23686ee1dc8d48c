// The keyboard, mouse and controller panels drawn on the device as the program sets it up,
// with the real plain shader, read back pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "gpu/panel_device.h"
#include "graphics/controller_panel.h"
#include "graphics/draw_buffers.h"
#include "graphics/keyboard_panel.h"
#include "graphics/mouse_panel.h"
#include "graphics/shader_programs.h"
#include "input/button_states.h"
#include "input/input_tables.h"
#include "input/raw_input_handler.h"

namespace {
// The centre of an element in HUD pixels, through the panel's own transforms.
Point Centre(const HudElement& element, float panelX, float panelY) {
    const Float4 p = TransformRow(Float4{0.0f, 0.5f, 0.0f, 1.0f},
                                  ElementWorld(element, PanelTransform(panelX, panelY)));
    return Point{p.x, p.y};
}

// The three panels as RenderFrame draws them: keyboard, mouse, the buffers and the plain
// program bound again, controller.
void DrawPanels() {
    DrawKeyboardPanel(0.0f, 300.0f);
    DrawMousePanel(90.0f, 330.0f);
    BindDrawBuffers();
    BindShaderProgram(PlainProgram);
    DrawControllerPanel(0.0f, 300.0f);
}

Frame DrawPanelsFrame() {
    BeginScreenSpaceFrame();
    DrawPanels();
    return ReadFrame();
}

const ControllerElement& ControllerElementOf(ControllerButtonIndex button) {
    for (const ControllerElement& element : ControllerLayout) {
        if (element.button == button) {
            return element;
        }
    }
    return ControllerLayout[0];
}

Rgb ColourOf(ButtonState state) {
    switch (state) {
    case Pressed:
        return GreenRgb;
    case Held:
        return BlueRgb;
    case Released:
        return RedRgb;
    default:
        return WhiteRgb;
    }
}

bool DeviceReady = false;

class HudPanels : public testing::Test {
  protected:
    static void SetUpTestSuite() { DeviceReady = StartPanelDevice(); }
    static void TearDownTestSuite() { StopPanelDevice(); }

    void SetUp() override {
        ASSERT_TRUE(DeviceReady);
        // Every input up, no stick deflected.
        BuildInputTables();
        BuildControllerSlot(ControllerSlots[0]);
    }
};

TEST_F(HudPanels, WithAllInputsUpCapsAreGreyOrWhiteAsTheLayoutSays) {
    const Frame frame = DrawPanelsFrame();
    int white = 0;
    for (size_t i = 0; i < KeyboardCapCount; ++i) {
        const KeyCap& cap = KeyboardLayout[i];
        const Point c = Centre(cap.element, 0.0f, 300.0f);
        const Rgb expected = cap.action != nullptr ? WhiteRgb : GreyRgb;
        white += cap.action != nullptr ? 1 : 0;
        EXPECT_EQ(frame.At(c.x, c.y), expected) << "cap " << i;
    }
    EXPECT_EQ(white, 7);
    // The mouse: three white buttons over a grey body.
    for (const HudElement& button :
         {MouseLeftButtonElement, MouseMiddleButtonElement, MouseRightButtonElement}) {
        const Point c = Centre(button, 90.0f, 330.0f);
        EXPECT_EQ(frame.At(c.x, c.y), WhiteRgb) << c.x;
    }
    const Point body = Centre(MouseBodyElement, 90.0f, 330.0f);
    EXPECT_EQ(frame.At(body.x, body.y), GreyRgb);
    // The controller: fourteen white buttons on a grey body, white knobs centred in grey
    // wells.
    for (const ControllerElement& element : ControllerLayout) {
        const Point c = Centre(element.element, 0.0f, 300.0f);
        EXPECT_EQ(frame.At(c.x, c.y), WhiteRgb) << "button " << int(element.button);
    }
    EXPECT_EQ(frame.At(506.0f, 195.0f), GreyRgb) << "body between the sticks";
    EXPECT_EQ(frame.At(506.0f, 170.0f), (Rgb{0, 51, 102})) << "the notch is open";
    for (float wellX : {487.3f, 524.7f}) {
        EXPECT_EQ(frame.At(wellX, 183.4f), WhiteRgb) << wellX;
        EXPECT_EQ(frame.At(wellX + 12.5f, 183.4f), GreyRgb) << wellX;
        EXPECT_EQ(frame.At(wellX - 12.5f, 183.4f), GreyRgb) << wellX;
        EXPECT_EQ(frame.At(wellX, 183.4f + 12.5f), GreyRgb) << wellX;
    }
}

TEST_F(HudPanels, EachStateShowsItsColourOnEveryPanel) {
    struct Input {
        const char* name;
        KeyBinding* record;
        Point centre;
    };
    ControllerSlot& slot = ControllerSlots[0];
    const Input inputs[] = {
        {"W", &ActionBindings.kForward, Centre(KeyboardLayout[35].element, 0.0f, 300.0f)},
        {"Space", &ActionBindings.kJump, Centre(KeyboardLayout[78].element, 0.0f, 300.0f)},
        {"left Shift", &ActionBindings.kSprint, Centre(KeyboardLayout[61].element, 0.0f, 300.0f)},
        {"mouse right", MouseButtons[2], Centre(MouseRightButtonElement, 90.0f, 330.0f)},
        {"controller A", &slot.records[AButton],
         Centre(ControllerElementOf(AButton).element, 0.0f, 300.0f)},
        {"controller Start", &slot.records[StartButton],
         Centre(ControllerElementOf(StartButton).element, 0.0f, 300.0f)},
        {"left knob", &slot.records[LeftStickButton], Point{487.3f, 183.4f}},
        {"right knob", &slot.records[RightStickButton], Point{524.7f, 183.4f}},
    };
    const ButtonState states[] = {
        Up, Pressed, Held, Released, static_cast<ButtonState>(4), static_cast<ButtonState>(200)};
    for (const ButtonState state : states) {
        for (const Input& input : inputs) {
            input.record->state = state;
        }
        const Frame frame = DrawPanelsFrame();
        for (const Input& input : inputs) {
            SCOPED_TRACE(std::string(input.name) + " in state " + std::to_string(int(state)));
            EXPECT_EQ(frame.At(input.centre.x, input.centre.y), ColourOf(state));
        }
        // The wells and the bodies keep their grey.
        EXPECT_EQ(frame.At(487.3f + 12.5f, 183.4f), GreyRgb);
        EXPECT_EQ(frame.At(506.0f, 195.0f), GreyRgb);
    }
}

TEST_F(HudPanels, StickKnobsTravel4Point4PixelsPerUnitOfDeflection) {
    ControllerSlot& slot = ControllerSlots[0];
    // Pressed knobs are green, a colour nothing else near the wells has.
    slot.records[LeftStickButton].state = Pressed;
    slot.records[RightStickButton].state = Pressed;
    struct Case {
        const char* name;
        StickAxis* x;
        StickAxis* y;
        Point well;
        float dx;
        float dy;
    };
    const Case cases[] = {
        {"left full right", &slot.leftX, &slot.leftY, {487.3f, 183.4f}, 1.0f, 0.0f},
        {"left full up", &slot.leftX, &slot.leftY, {487.3f, 183.4f}, 0.0f, 1.0f},
        {"right full left", &slot.rightX, &slot.rightY, {524.7f, 183.4f}, -1.0f, 0.0f},
        {"right half down", &slot.rightX, &slot.rightY, {524.7f, 183.4f}, 0.0f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.x->Delta = 0.0f;
        c.y->Delta = 0.0f;
        const Point rest = ColourCentre(DrawPanelsFrame(), c.well, 16, 16, GreenRgb);
        EXPECT_NEAR(rest.x, c.well.x, 0.3f);
        EXPECT_NEAR(rest.y, c.well.y, 0.3f);
        c.x->Delta = c.dx;
        c.y->Delta = c.dy;
        const Point moved = ColourCentre(DrawPanelsFrame(), c.well, 16, 16, GreenRgb);
        EXPECT_NEAR(moved.x - rest.x, 4.4f * c.dx, 0.2f);
        EXPECT_NEAR(moved.y - rest.y, 4.4f * c.dy, 0.2f);
        c.x->Delta = 0.0f;
        c.y->Delta = 0.0f;
    }
}

TEST_F(HudPanels, BumperBarCoversTheTriggerSquaresBottomStrip) {
    ControllerSlot& slot = ControllerSlots[0];
    struct Case {
        const char* name;
        ControllerButtonIndex trigger;
        ControllerButtonIndex bumper;
        ButtonState triggerState;
        ButtonState bumperState;
    };
    const Case cases[] = {
        {"left trigger pressed", LeftTriggerButton, LeftBumperButton, Pressed, Up},
        {"right trigger held, bumper pressed", RightTriggerButton, RightBumperButton, Held,
         Pressed},
        {"left bumper released, trigger up", LeftTriggerButton, LeftBumperButton, Up, Released},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildControllerSlot(slot);
        slot.records[c.trigger].state = c.triggerState;
        slot.records[c.bumper].state = c.bumperState;
        const Frame frame = DrawPanelsFrame();
        const HudElement& trigger = ControllerElementOf(c.trigger).element;
        const Point anchor = Centre(HudElement{trigger.ax, trigger.ay, 0.0f, 0.0f}, 0, 300);
        // The square reaches 16.5 pixels up from the shared anchor, the bar 5.5.
        EXPECT_EQ(frame.At(anchor.x, anchor.y + 11.0f), ColourOf(c.triggerState)) << "above";
        EXPECT_EQ(frame.At(anchor.x, anchor.y + 2.5f), ColourOf(c.bumperState)) << "strip";
        // The bar is 22 pixels wide, the square 16.5: its ends show beside the square.
        EXPECT_EQ(frame.At(anchor.x - 10.0f, anchor.y + 2.5f), ColourOf(c.bumperState));
        EXPECT_EQ(frame.At(anchor.x + 10.0f, anchor.y + 2.5f), ColourOf(c.bumperState));
        // The square stands on the body's top edge: beside it above the bar is the clear
        // colour.
        EXPECT_EQ(frame.At(anchor.x - 10.0f, anchor.y + 11.0f), (Rgb{0, 51, 102}));
        EXPECT_EQ(frame.At(anchor.x, anchor.y - 2.5f), GreyRgb) << "body below";
    }
}

TEST_F(HudPanels, KeyReportsColourTheCapFrameByFrame) {
    // Frames as the loop runs them: the frame's key reports, the panel drawn, the roll-over.
    SetBinding(ActionBindings.kForward, 0x57, "W");
    const Point w = Centre(KeyboardLayout[35].element, 0.0f, 300.0f);
    struct FrameCase {
        const char* reports; // d: key-down, u: key-up, in order
        Rgb colour;
    };
    const FrameCase frames[] = {
        {"", WhiteRgb}, {"d", GreenRgb}, {"", BlueRgb},  {"d", BlueRgb}, // auto-repeat
        {"", BlueRgb},  {"u", RedRgb},   {"", WhiteRgb}, {"du", RedRgb}, // within one frame
        {"", WhiteRgb}, {"d", GreenRgb}, {"u", RedRgb},  {"d", GreenRgb}, {"", BlueRgb},
    };
    int number = 0;
    for (const FrameCase& f : frames) {
        SCOPED_TRACE("frame " + std::to_string(++number) + " with \"" + f.reports + "\"");
        for (const char* r = f.reports; *r != '\0'; ++r) {
            RawKeyboardReport report;
            report.virtualKey = 0x57;
            report.message = *r == 'd' ? WindowMessageKeyDown : WindowMessageKeyUp;
            HandleKeyboardInput(report);
        }
        BeginScreenSpaceFrame();
        DrawKeyboardPanel(0.0f, 300.0f);
        EXPECT_EQ(ReadFrame().At(w.x, w.y), f.colour);
        RollOverInput();
    }
}

TEST_F(HudPanels, FailedMappingsSkipTheirCopiesAndDrawingGoesOn) {
    // Buffers that cannot be mapped: the bound buffers keep what the last panel wrote.
    const DrawBuffersRecord buffers = DrawBuffers;
    const Point left = Centre(MouseLeftButtonElement, 90.0f, 330.0f);
    const Point lastCap = Centre(KeyboardLayout[KeyboardCapCount - 1].element, 0.0f, 300.0f);
    struct Case {
        const char* name;
        bool geometryFails;
        bool constantsFail;
        Rgb mouseButton; // what the left button's place shows
    };
    const Case cases[] = {
        // The mouse's elements never reach the buffers: their batch is not drawn, and the
        // keyboard's last batch is not drawn again in their place.
        {"vertex and index uploads fail", true, false, Rgb{0, 51, 102}},
        // The batch is drawn under the keyboard's last constants, the identity world of its
        // own batch: the mouse still stands where it belongs.
        {"constant uploads fail", false, true, WhiteRgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginScreenSpaceFrame();
        DrawKeyboardPanel(0.0f, 300.0f);
        if (c.geometryFails) {
            DrawBuffers.vertexBuffer = nullptr;
            DrawBuffers.indexBuffer = nullptr;
        }
        if (c.constantsFail) {
            DrawBuffers.constantBuffer = nullptr;
        }
        DrawMousePanel(90.0f, 330.0f);
        DrawBuffers = buffers;
        const Frame frame = ReadFrame();
        EXPECT_EQ(frame.At(left.x, left.y), c.mouseButton);
        EXPECT_EQ(frame.At(lastCap.x, lastCap.y), GreyRgb);
    }
    // Nothing is left mapped: the next frame draws normally.
    const Frame frame = DrawPanelsFrame();
    EXPECT_EQ(frame.At(left.x, left.y), WhiteRgb);
}
} // namespace
