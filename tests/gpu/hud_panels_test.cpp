// The keyboard, mouse and controller panels drawn on the device as the program sets it up,
// with the real plain shader, read back pixel by pixel where the tests' own figures
// (tests/data/hud_rects_1600x900.txt) put the caps, buttons and sticks.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "e2e/hud_colours.h"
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
constexpr Rgb ClearRgb{0, 51, 102};

// The centre pixel of a cap or button of the figures.
WindowPoint Centre(const char* panel, const std::string& name) {
    return CentrePixel(PanelFigure(panel, name));
}

// The controller's button quads by their figures' names.
struct NamedButton {
    const char* name;
    ControllerButtonIndex button;
};
constexpr NamedButton ControllerButtons[] = {
    {"Back", BackButton},
    {"Start", StartButton},
    {"DPadLeft", DPadLeftButton},
    {"DPadRight", DPadRightButton},
    {"DPadDown", DPadDownButton},
    {"DPadUp", DPadUpButton},
    {"X", XButton},
    {"B", BButton},
    {"A", AButton},
    {"Y", YButton},
    {"LeftTrigger", LeftTriggerButton},
    {"RightTrigger", RightTriggerButton},
    {"LeftBumper", LeftBumperButton},
    {"RightBumper", RightBumperButton},
};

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

TEST_F(HudPanels, WithAllInputsUpCapsAreGreyOrWhiteAsTheFiguresSay) {
    const Frame frame = DrawPanelsFrame();
    const std::vector<HudRect> keys = PanelRects(PanelFigures(), "key");
    ASSERT_EQ(keys.size(), KeyboardCapCount);
    int white = 0;
    for (const HudRect& key : keys) {
        const bool bound = key.colour == HudColour::White;
        white += bound ? 1 : 0;
        EXPECT_EQ(frame.At(CentrePixel(key)), bound ? WhiteRgb : GreyRgb) << "cap " << key.name;
    }
    EXPECT_EQ(white, 7);
    // The mouse: three white buttons over a grey body.
    for (const char* button : {"LeftButton", "MiddleButton", "RightButton"}) {
        EXPECT_EQ(frame.At(Centre("mouse", button)), WhiteRgb) << button;
    }
    EXPECT_EQ(frame.At(Centre("mouse", "Body")), GreyRgb);
    // The controller: fourteen white buttons on a grey body, white knobs centred in grey
    // wells.
    const std::vector<HudRect> buttons = PanelRects(PanelFigures(), "controller");
    ASSERT_EQ(buttons.size(), std::size(ControllerButtons));
    for (const HudRect& button : buttons) {
        EXPECT_EQ(frame.At(CentrePixel(button)), WhiteRgb) << button.name;
    }
    EXPECT_EQ(frame.At(506.0f, 195.0f), GreyRgb) << "body between the sticks";
    EXPECT_EQ(frame.At(506.0f, 170.0f), ClearRgb) << "the notch is open";
    for (const char* side : {"Left", "Right"}) {
        SCOPED_TRACE(side);
        const StickRing ring = StickRingOf(PanelFigures(), side);
        EXPECT_EQ(frame.At(Centre("stick", side + std::string("Knob"))), WhiteRgb);
        EXPECT_EQ(frame.At(ring.left), GreyRgb);
        EXPECT_EQ(frame.At(ring.right), GreyRgb);
        EXPECT_EQ(frame.At(ring.above), GreyRgb);
    }
}

TEST_F(HudPanels, EachControllerButtonLightsTheQuadOfItsName) {
    // One button pressed at a time: its quad green, the other thirteen white.
    ControllerSlot& slot = ControllerSlots[0];
    for (const NamedButton& pressed : ControllerButtons) {
        SCOPED_TRACE(std::string(pressed.name) + " pressed");
        BuildControllerSlot(slot);
        slot.records[pressed.button].state = Pressed;
        const Frame frame = DrawPanelsFrame();
        for (const NamedButton& quad : ControllerButtons) {
            EXPECT_EQ(frame.At(Centre("controller", quad.name)),
                      quad.button == pressed.button ? GreenRgb : WhiteRgb)
                << quad.name;
        }
    }
}

TEST_F(HudPanels, EachStateShowsItsColourOnEveryPanel) {
    struct Input {
        const char* name;
        KeyBinding* record;
        WindowPoint centre;
    };
    ControllerSlot& slot = ControllerSlots[0];
    const Input inputs[] = {
        {"W", &ActionBindings.kForward, Centre("key", "W")},
        {"Space", &ActionBindings.kJump, Centre("key", "Space")},
        {"left Shift", &ActionBindings.kSprint, Centre("key", "LeftShift")},
        {"mouse right", MouseButtons[2], Centre("mouse", "RightButton")},
        {"controller A", &slot.records[AButton], Centre("controller", "A")},
        {"controller Start", &slot.records[StartButton], Centre("controller", "Start")},
        {"left knob", &slot.records[LeftStickButton], Centre("stick", "LeftKnob")},
        {"right knob", &slot.records[RightStickButton], Centre("stick", "RightKnob")},
    };
    const WindowPoint leftWell = StickRingOf(PanelFigures(), "Left").right;
    const ButtonState states[] = {
        Up, Pressed, Held, Released, static_cast<ButtonState>(4), static_cast<ButtonState>(200)};
    for (const ButtonState state : states) {
        for (const Input& input : inputs) {
            input.record->state = state;
        }
        const Frame frame = DrawPanelsFrame();
        for (const Input& input : inputs) {
            SCOPED_TRACE(std::string(input.name) + " in state " + std::to_string(int(state)));
            EXPECT_EQ(frame.At(input.centre), ColourOf(state));
        }
        // The wells and the bodies keep their grey.
        EXPECT_EQ(frame.At(leftWell), GreyRgb);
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
    const Point left = HudCentre(PanelFigure("stick", "LeftWell"));
    const Point right = HudCentre(PanelFigure("stick", "RightWell"));
    const Case cases[] = {
        {"left full right", &slot.leftX, &slot.leftY, left, 1.0f, 0.0f},
        {"left full up", &slot.leftX, &slot.leftY, left, 0.0f, 1.0f},
        {"right full left", &slot.rightX, &slot.rightY, right, -1.0f, 0.0f},
        {"right half down", &slot.rightX, &slot.rightY, right, 0.0f, -0.5f},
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
        const char* side;
        ButtonState triggerState;
        ButtonState bumperState;
    };
    const Case cases[] = {
        {"left trigger pressed", LeftTriggerButton, LeftBumperButton, "Left", Pressed, Up},
        {"right trigger held, bumper pressed", RightTriggerButton, RightBumperButton, "Right", Held,
         Pressed},
        {"left bumper released, trigger up", LeftTriggerButton, LeftBumperButton, "Left", Up,
         Released},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildControllerSlot(slot);
        slot.records[c.trigger].state = c.triggerState;
        slot.records[c.bumper].state = c.bumperState;
        const Frame frame = DrawPanelsFrame();
        // The square and the bar share their bottom edge; the square is the taller, the bar
        // the wider. Rows: above the bar in the square, the bar's middle, below both.
        const HudRect square = PanelFigure("controller", c.side + std::string("Trigger"));
        const HudRect bar = PanelFigure("controller", c.side + std::string("Bumper"));
        const WindowPoint centre = CentrePixel(square);
        const int above = PixelAt(0, (square.top + bar.top) / 2).row;
        const int strip = CentrePixel(bar).row;
        const int below = PixelAt(0, bar.bottom + 2500).row;
        // Columns beside the square inside the bar's ends.
        const int leftEnd = PixelAt((bar.left + square.left) / 2, 0).column;
        const int rightEnd = PixelAt((bar.right + square.right) / 2, 0).column;
        EXPECT_EQ(frame.AtPixel(centre.column, above), ColourOf(c.triggerState)) << "above";
        EXPECT_EQ(frame.AtPixel(centre.column, strip), ColourOf(c.bumperState)) << "strip";
        // The bar's ends show beside the square.
        EXPECT_EQ(frame.AtPixel(leftEnd, strip), ColourOf(c.bumperState));
        EXPECT_EQ(frame.AtPixel(rightEnd, strip), ColourOf(c.bumperState));
        // The square stands on the body's top edge: beside it above the bar is the clear
        // colour.
        EXPECT_EQ(frame.AtPixel(leftEnd, above), ClearRgb);
        EXPECT_EQ(frame.AtPixel(centre.column, below), GreyRgb) << "body below";
    }
}

TEST_F(HudPanels, KeyReportsColourTheCapFrameByFrame) {
    // Frames as the loop runs them: the frame's key reports, the panel drawn, the roll-over.
    SetBinding(ActionBindings.kForward, 0x57, "W");
    const WindowPoint w = Centre("key", "W");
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
        EXPECT_EQ(ReadFrame().At(w), f.colour);
        RollOverInput();
    }
}

TEST_F(HudPanels, FailedMappingsSkipTheirCopiesAndDrawingGoesOn) {
    // Buffers that cannot be mapped: the bound buffers keep what the last panel wrote.
    const DrawBuffersRecord buffers = DrawBuffers;
    const WindowPoint left = Centre("mouse", "LeftButton");
    const WindowPoint lastCap = Centre("key", "Right"); // the last cap drawn
    struct Case {
        const char* name;
        bool geometryFails;
        bool constantsFail;
        Rgb mouseButton; // what the left button's place shows
    };
    const Case cases[] = {
        // The mouse's elements never reach the buffers: their batch is not drawn, and the
        // keyboard's last batch is not drawn again in their place.
        {"vertex and index uploads fail", true, false, ClearRgb},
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
        EXPECT_EQ(frame.At(left), c.mouseButton);
        EXPECT_EQ(frame.At(lastCap), GreyRgb);
    }
    // Nothing is left mapped: the next frame draws normally.
    const Frame frame = DrawPanelsFrame();
    EXPECT_EQ(frame.At(left), WhiteRgb);
}
} // namespace
