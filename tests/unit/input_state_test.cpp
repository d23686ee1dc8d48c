// The input state machine driven by synthetic reports through the test raw-input and gamepad
// services, and the input stage with its bindings from config.ini.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "input/button_states.h"
#include "input/controller_poll.h"
#include "input/input_stage.h"
#include "input/input_tables.h"
#include "input/raw_input_handler.h"
#include "services/app_state.h"
#include "services/debug_console.h"
#include "services/mouse_motion.h"
#include "services/settings.h"
#include "unit/fakes/fakes.h"
#include "unit/fakes/input_fakes.h"
#include "unit/temp_folder.h"

namespace fs = std::filesystem;

namespace {
// Key codes the reports carry; SetUp binds these and four more codes to the default actions.
constexpr uint16_t VkW = 0x57;
constexpr uint16_t VkS = 0x53;
constexpr uint16_t VkSpace = 0x20;
constexpr uint16_t VkUp = 0x26;
// A header and 16 body bytes, the full size every helper writes; tests pass smaller sizes to Send
// to make a report too short for its body.
constexpr uint32_t ReportSize = sizeof(RawInputHeader) + 16;

// A keyboard report whose message field holds one of the key message codes defined below: Down,
// KeyUp, SysDown or SysUp.
RawInputReport KeyboardReport(uint16_t virtualKey, uint32_t message) {
    RawInputReport report;
    report.header.type = RawInputTypeKeyboard;
    report.header.size = ReportSize;
    report.data.keyboard = RawKeyboardReport{};
    report.data.keyboard.virtualKey = virtualKey;
    report.data.keyboard.message = message;
    return report;
}

// buttonData is taken signed and stored in the report's 16-bit field, so -120 is carried as 65416
// and the handler must read it back as signed for the wheel total to go down.
RawInputReport MouseReport(uint16_t buttonFlags, int16_t buttonData = 0, int32_t dx = 0,
                           int32_t dy = 0) {
    RawInputReport report;
    report.header.type = RawInputTypeMouse;
    report.header.size = ReportSize;
    report.data.mouse = RawMouseReport{};
    report.data.mouse.buttonFlags = buttonFlags;
    report.data.mouse.buttonData = static_cast<uint16_t>(buttonData);
    report.data.mouse.lastX = dx;
    report.data.mouse.lastY = dy;
    return report;
}

// The body stays zeroed because only the type matters: a HID report of any content makes the
// handler poll the controller slots.
RawInputReport HidReport() {
    RawInputReport report;
    report.header.type = RawInputTypeHid;
    report.header.size = ReportSize;
    report.data.hid = RawHidReport{};
    return report;
}

// Test names come from each case's name, which must therefore be unique within an instantiation
// and made only of letters, digits and underscores.
template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& tested) {
    return tested.param.name;
}

// An input message carrying the report handle in its last field, as the raw input handler receives
// it.
WindowMessage InputMessage(RawInputHandle handle) {
    return WindowMessage{nullptr, WindowMessageInput, 0, handle};
}

// Everything the input handlers may change, as text, to show that a report changed nothing.
std::string DescribeInputState() {
    std::ostringstream out;
    // Each binding is written as state/pressTime/code, so a change to any of the three alters the
    // string.
    auto record = [&out](const KeyBinding& binding) {
        out << int(binding.state) << '/' << binding.pressTime << '/' << binding.code << ' ';
    };
    for (const KeyBinding* binding : MouseButtons) {
        record(*binding);
    }
    for (const KeyBinding* binding : KeyboardKeys) {
        record(*binding);
    }
    out << MouseMotion.X.Total << ' ' << MouseMotion.Y.Total << ' ' << MouseMotion.Wheel.Total;
    for (const ControllerSlot& slot : ControllerSlots) {
        // For each slot: the connection flag, raw buttons, stick accumulators and left trigger,
        // then the slot's own button records.
        out << "| " << int(slot.connected) << ' ' << slot.rawState.buttons << ' '
            << slot.leftX.Total << ' ' << slot.leftX.Delta << ' ' << slot.rightY.Delta << ' '
            << int(slot.leftTrigger) << ' ';
        for (const KeyBinding* binding : slot.buttons) {
            record(*binding);
        }
    }
    return out.str();
}

// Each test starts from freshly built tables and slots, the seven default bindings, cleared mouse
// totals, disconnected test gamepads, an empty report store and a clock reading of 1000 ms.
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BuildInputTables();
        for (uint8_t i = 0; i < GamepadSlotCount; ++i) {
            BuildControllerSlot(ControllerSlots[i]);
            // The slot index is set after BuildControllerSlot, matching what InitializeInput is
            // expected to leave later: slot i has index i.
            ControllerSlots[i].index = i;
        }
        // The default bindings, as the input stage makes them.
        SetBinding(ActionBindings.kForward, VkW, "W");
        SetBinding(ActionBindings.kBackward, VkS, "S");
        SetBinding(ActionBindings.kLeft, 0x41, "A");
        SetBinding(ActionBindings.kRight, 0x44, "D");
        SetBinding(ActionBindings.kSprint, 0xA0, "Shift");
        SetBinding(ActionBindings.kJump, VkSpace, "Space");
        SetBinding(ActionBindings.kAction, 0x45, "E");
        MouseMotion = MouseMotionRecord{};
        FakeGamepad = FakeGamepadRecord{};
        ResetFakeRawInput();
        FakeProcessStats.clockMs = 1000;
    }

    // Stores the report with the given size, which may differ from its header's, and hands its
    // handle to the handler inside an input message.
    static Status Send(const RawInputReport& report, uint32_t size = ReportSize) {
        return HandleRawInput(InputMessage(StoreFakeReport(report, size)));
    }
    static void SendKey(uint16_t virtualKey, uint32_t message) {
        Send(KeyboardReport(virtualKey, message));
    }
    // The end of a frame, as the frame loop does it.
    static void EndFrame() { RollOverFrameInput(); }
};

// ---- Keyboard ----

constexpr uint32_t Down = WindowMessageKeyDown;
constexpr uint32_t KeyUp = WindowMessageKeyUp;
constexpr uint32_t SysDown = WindowMessageSysKeyDown;
constexpr uint32_t SysUp = WindowMessageSysKeyUp;
// A message of 0 marks an end of frame, so no step can send a report whose message code is 0.
constexpr uint32_t EndOfFrame = 0; // a step that ends the frame instead of sending a report

struct KeyStep {
    uint16_t virtualKey;
    uint32_t message;
    // Checked after every step, whether the step sent a report or ended the frame.
    ButtonState expected; // the state of the watched record after the step
};

struct KeyCase {
    const char* name;
    // Points at a global record, so the state watched is the one the handler updates.
    KeyBinding* watched;
    std::vector<KeyStep> steps;
};

class KeyboardSequence : public InputTest, public ::testing::WithParamInterface<KeyCase> {};

// Steps run in order; the step number in a failure message counts from 0.
TEST_P(KeyboardSequence, StatesFollowReportsAndFrames) {
    int step = 0;
    for (const KeyStep& s : GetParam().steps) {
        if (s.message == EndOfFrame) {
            EndFrame();
        } else {
            SendKey(s.virtualKey, s.message);
        }
        EXPECT_EQ(GetParam().watched->state, s.expected) << "after step " << step;
        ++step;
    }
}

// Among the cases, a SysUp for a key already held leaves it Held, and a SysDown for a key that is
// up is ignored. Right Shift, 0xA1, is a different code from the Shift record's 0xA0.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeyboardSequence,
    ::testing::Values(KeyCase{"AutoRepeatWhileHeldStaysHeld",
                              &ActionBindings.kForward,
                              {{VkW, Down, Pressed},
                               {0, EndOfFrame, Held},
                               {VkW, Down, Held},
                               {VkW, Down, Held},
                               {0, EndOfFrame, Held},
                               {VkW, KeyUp, Released},
                               {0, EndOfFrame, Up}}},
                      KeyCase{"PressAndReleaseInOneFrameNeverReadsHeld",
                              &ActionBindings.kForward,
                              {{VkW, Down, Pressed},
                               {VkW, KeyUp, Released},
                               {0, EndOfFrame, Up},
                               {0, EndOfFrame, Up}}},
                      KeyCase{"ReleaseThenPressInOneFrameIsPressed",
                              &ActionBindings.kForward,
                              {{VkW, Down, Pressed},
                               {0, EndOfFrame, Held},
                               {VkW, KeyUp, Released},
                               {VkW, Down, Pressed},
                               {0, EndOfFrame, Held}}},
                      KeyCase{"KeyReleasedWhileAltIsHeldStaysHeld",
                              &ActionBindings.kForward,
                              {{VkW, Down, Pressed},
                               {0, EndOfFrame, Held},
                               {0xA4, SysDown, Held},
                               {VkW, SysUp, Held},
                               {0, EndOfFrame, Held},
                               {VkW, KeyUp, Released}}},
                      KeyCase{"KeyPressedWhileAltIsHeldIsIgnored",
                              &ActionBindings.kForward,
                              {{VkW, SysDown, Up}, {0, EndOfFrame, Up}, {VkW, SysUp, Up}}},
                      KeyCase{"OtherKeysLeaveTheRecordAlone",
                              &ActionBindings.kForward,
                              {{VkS, Down, Up}, {VkSpace, Down, Up}}},
                      KeyCase{"RightShiftIsNotTheShiftRecord",
                              &FixedKeys.shift,
                              {{0xA1, Down, Up}, {0xA0, Down, Pressed}}},
                      KeyCase{
                          "EscapeKey", &EscapeKey, {{0x1B, Down, Pressed}, {0, EndOfFrame, Held}}}),
    CaseName<KeyCase>);

// Space and Shift each have two records, a fixed key and an action binding, and every record with
// the reported code changes together; the frame's end turned kSprint from Pressed to Held before
// Space was released.
TEST_F(InputTest, SharedKeyCodeUpdatesEveryRecordWithIt) {
    SendKey(VkSpace, Down);
    EXPECT_EQ(FixedKeys.space.state, Pressed);
    EXPECT_EQ(ActionBindings.kJump.state, Pressed);
    SendKey(0xA0, Down);
    EXPECT_EQ(FixedKeys.shift.state, Pressed);
    EXPECT_EQ(ActionBindings.kSprint.state, Pressed);
    EndFrame();
    SendKey(VkSpace, KeyUp);
    EXPECT_EQ(FixedKeys.space.state, Released);
    EXPECT_EQ(ActionBindings.kJump.state, Released);
    EXPECT_EQ(ActionBindings.kSprint.state, Held);
}

// A repeated down in the frame of the press renews the press time, a down while Held keeps it, a
// release sets it to -1, and a down in the release frame starts a new press at the current clock.
TEST_F(InputTest, PressTimeIsTakenAtEachPressButKeptByAutoRepeat) {
    KeyBinding& w = ActionBindings.kForward;
    FakeProcessStats.clockMs = 1000;
    SendKey(VkW, Down);
    EXPECT_EQ(w.pressTime, 1000);
    FakeProcessStats.clockMs = 1100;
    SendKey(VkW, Down); // again in the frame of the press: a new press time
    EXPECT_EQ(w.pressTime, 1100);
    EndFrame();
    FakeProcessStats.clockMs = 1500;
    SendKey(VkW, Down); // auto-repeat while held
    EXPECT_EQ(w.state, Held);
    EXPECT_EQ(w.pressTime, 1100);
    SendKey(VkW, KeyUp);
    EXPECT_EQ(w.pressTime, -1);
    FakeProcessStats.clockMs = 1600;
    SendKey(VkW, Down); // pressed again in the frame of its release
    EXPECT_EQ(w.state, Pressed);
    EXPECT_EQ(w.pressTime, 1600);
}

// ---- Mouse ----

struct MouseCase {
    const char* name;
    std::vector<uint16_t> reports; // button flags, one report each, all in one frame
    ButtonState left;
    ButtonState middle;
    ButtonState right;
};

class MouseButtonReports : public InputTest, public ::testing::WithParamInterface<MouseCase> {};

// All reports of a case arrive in one frame, so the last change to each button is what remains.
TEST_P(MouseButtonReports, FlagsPressAndRelease) {
    for (uint16_t flags : GetParam().reports) {
        Send(MouseReport(flags));
    }
    EXPECT_EQ(MouseButtons[0]->state, GetParam().left);
    EXPECT_EQ(MouseButtons[1]->state, GetParam().middle);
    EXPECT_EQ(MouseButtons[2]->state, GetParam().right);
}

// From the tables test, the down flags are 0x0001, 0x0010 and 0x0004 for left, middle and right,
// and the up flags are 0x0002, 0x0020 and 0x0008. A report carrying both flags of one button reads
// Pressed, and the last case's flags name none of the three.
INSTANTIATE_TEST_SUITE_P(
    Mouse, MouseButtonReports,
    ::testing::Values(
        MouseCase{"BothFlagsOfOneButtonPress", {0x0003}, Pressed, Up, Up},
        MouseCase{"PressThenReleaseReports", {0x0001, 0x0002}, Released, Up, Up},
        MouseCase{"EachButtonHasItsOwnFlags", {0x0010 | 0x0004}, Up, Pressed, Pressed},
        MouseCase{"ReleaseFlagReleases", {0x0020}, Up, Released, Up},
        MouseCase{"RightPressAndMiddleRelease", {0x0010, 0x0004 | 0x0020}, Up, Released, Pressed},
        MouseCase{
            "OtherButtonsAndWheelChangeNothing", {0x0040 | 0x0080 | 0x0400 | 0x0800}, Up, Up, Up}),
    CaseName<MouseCase>);

// Motion adds up within a frame: 100 - 30 = 70 on X and 50 + 5 = 55 on Y, while the wheel adds 120
// - 120 - 120 = -120.
TEST_F(InputTest, MotionAndWheelRaiseTheTotals) {
    Send(MouseReport(0, 0, 100, 50));
    Send(MouseReport(0, 0, -30, 5));
    EXPECT_EQ(MouseMotion.X.Total, 70.0f);
    EXPECT_EQ(MouseMotion.Y.Total, 55.0f);

    Send(MouseReport(RawMouseWheel, 120)); // one notch forward
    EXPECT_EQ(MouseMotion.Wheel.Total, 120.0f);
    Send(MouseReport(RawMouseWheel, -120)); // one notch back, read as signed
    Send(MouseReport(RawMouseWheel, -120));
    EXPECT_EQ(MouseMotion.Wheel.Total, -120.0f);
    EXPECT_EQ(MouseMotion.X.Total, 70.0f) << "the wheel does not move the pointer totals";

    // Button data without the wheel flag, and the horizontal wheel, leave the wheel alone.
    Send(MouseReport(RawMouseLeftButtonDown, 120));
    Send(MouseReport(RawMouseHorizontalWheel, 120));
    EXPECT_EQ(MouseMotion.Wheel.Total, -120.0f);

    // After the frame's end the deltas read the frame's sums, 70 on X and -120 on the wheel, and
    // the left button pressed by the button-down report reads Held.
    EndFrame();
    EXPECT_EQ(MouseMotion.X.Delta, 70.0f);
    EXPECT_EQ(MouseMotion.Wheel.Delta, -120.0f);
    EXPECT_EQ(MouseButtons[0]->state, Held);
}

// ---- Tables ----

TEST_F(InputTest, TablesHoldTheTrackedKeysAndButtonsInOrder) {
    // KeyboardKeys holds six fixed keys, then four empty entries with code 0, then the seven
    // action bindings, so Shift and Space each appear twice.
    const std::vector<std::pair<std::string, uint16_t>> keys = {
        {"Enter", 0x0D}, {"Escape", 0x1B}, {"Shift", 0xA0}, {"Ctrl", 0xA2}, {"Alt", 0xA4},
        {"Space", 0x20}, {"", 0},          {"", 0},         {"", 0},        {"", 0},
        {"W", 0x57},     {"S", 0x53},      {"A", 0x41},     {"D", 0x44},    {"Shift", 0xA0},
        {"Space", 0x20}, {"E", 0x45}};
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(KeyboardKeys[i]->name, keys[i].first) << i;
        EXPECT_EQ(KeyboardKeys[i]->code, keys[i].second) << i;
        EXPECT_EQ(KeyboardKeys[i]->kind, Key) << i;
    }
    EXPECT_EQ(KeyboardKeys[1], &EscapeKey);
    EXPECT_EQ(KeyboardKeys[10], &ActionBindings.kForward);
    EXPECT_EQ(KeyboardKeys[16], &ActionBindings.kAction);

    // Each mouse button's code is its up flag and its downCode is its down flag.
    const std::vector<std::tuple<std::string, uint16_t, uint16_t>> mouse = {
        {"Left Mouse Button", 0x0002, 0x0001},
        {"Middle Mouse Button", 0x0020, 0x0010},
        {"Right Mouse Button", 0x0008, 0x0004}};
    for (size_t i = 0; i < mouse.size(); ++i) {
        EXPECT_EQ(MouseButtons[i]->name, std::get<0>(mouse[i])) << i;
        EXPECT_EQ(MouseButtons[i]->code, std::get<1>(mouse[i])) << i;
        EXPECT_EQ(MouseButtons[i]->downCode, std::get<2>(mouse[i])) << i;
        EXPECT_EQ(MouseButtons[i]->kind, MouseButton) << i;
    }

    // The triggers have code 0 because they carry no button bit; every other code is that button's
    // bit in the gamepad's button word.
    const std::vector<std::pair<std::string, uint16_t>> buttons = {
        {"Left Trigger/L2", 0},      {"Right Trigger/R2", 0},   {"Left Bumper/L1", 0x0100},
        {"Right Bumper/R1", 0x0200}, {"Left Stick/L3", 0x0040}, {"Right Stick/R3", 0x0080},
        {"A/Cross", 0x1000},         {"B/Circle", 0x2000},      {"X/Square", 0x4000},
        {"Y/Triangle", 0x8000},      {"D-Pad Up", 0x0001},      {"D-Pad Down", 0x0002},
        {"D-Pad Left", 0x0004},      {"D-Pad Right", 0x0008},   {"Start", 0x0010},
        {"Back/Select", 0x0020}};
    for (const ControllerSlot& slot : ControllerSlots) {
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(slot.buttons[i]->name, buttons[i].first) << i;
            EXPECT_EQ(slot.buttons[i]->code, buttons[i].second) << i;
            EXPECT_EQ(slot.buttons[i]->kind, ControllerButton) << i;
            EXPECT_EQ(slot.buttons[i]->pressTime, -1) << i;
        }
    }
    // Each slot has records of its own.
    EXPECT_NE(ControllerSlots[0].buttons[BButton], ControllerSlots[1].buttons[BButton]);
}

// ---- Controllers ----

struct StickCase {
    // Raw stick axis values, and the deflection expected on each axis after the dead zone.
    const char* name;
    int16_t x;
    int16_t y;
    double expectedX;
    double expectedY;
};

// 32767 over 32768, the largest positive reading as a fraction of full scale.
constexpr double Full = 32767.0 / 32768.0;
// The expected scaling: the dead zone takes the first quarter of the stick's length and the rest
// is stretched over 0..1, so for a length m the factor is K = (m - 0.25) / 0.75 and each output is
// K times its axis. Half right, 16384, gives m = 0.5, K = 1/3 and an output of 0.5/3.
constexpr double FullK = (Full - 0.25) / 0.75;
constexpr double Diagonal = 7000.0 / 32768.0;
// Each axis alone, 0.2136, is inside the quarter, but the length 0.2136 x 1.4142 = 0.3021 is not,
// so each axis comes out at DiagonalK times 0.2136, about 0.0148.
constexpr double DiagonalK = (Diagonal * 1.4142135623730951 - 0.25) / 0.75; // about 0.0695

class StickDeflection : public InputTest, public ::testing::WithParamInterface<StickCase> {
  protected:
    // Slot 0 reports success, so PollController reads its state.
    void SetUp() override {
        InputTest::SetUp();
        FakeGamepad.slots[0].result = StatusOk;
    }
};

// Each poll replaces the deltas: after the second poll, with only the right stick set, the left
// stick's deltas read 0.
TEST_P(StickDeflection, LeftAndRightSticksApplyTheDeadZone) {
    const StickCase& c = GetParam();
    ControllerSlot& slot = ControllerSlots[0];
    FakeGamepad.slots[0].state.thumbLX = c.x;
    FakeGamepad.slots[0].state.thumbLY = c.y;
    PollController(slot);
    EXPECT_NEAR(slot.leftX.Delta, c.expectedX, 1e-6);
    EXPECT_NEAR(slot.leftY.Delta, c.expectedY, 1e-6);
    EXPECT_EQ(slot.rightX.Delta, 0.0f);
    EXPECT_EQ(slot.rightY.Delta, 0.0f);

    FakeGamepad.slots[0].state = GamepadState{};
    FakeGamepad.slots[0].state.thumbRX = c.x;
    FakeGamepad.slots[0].state.thumbRY = c.y;
    PollController(slot);
    EXPECT_NEAR(slot.rightX.Delta, c.expectedX, 1e-6);
    EXPECT_NEAR(slot.rightY.Delta, c.expectedY, 1e-6);
    EXPECT_EQ(slot.leftX.Delta, 0.0f);
    EXPECT_EQ(slot.leftY.Delta, 0.0f);
}

// At 8192 the length is exactly 0.25, so K is 0; at the corners the length exceeds 1 and is
// expected to be clamped, leaving each axis at its full-scale value, Full or -1.
INSTANTIATE_TEST_SUITE_P(
    Controller, StickDeflection,
    ::testing::Values(StickCase{"AtRest", 0, 0, 0.0, 0.0},
                      StickCase{"InsideTheDeadZone", 6000, -5000, 0.0, 0.0},
                      StickCase{"AtTheDeadZonesEdge", 0, 8192, 0.0, 0.0},
                      // The zone is round: each axis alone is inside it, the stick is not.
                      StickCase{"DiagonalPastTheRoundZone", 7000, 7000, DiagonalK* Diagonal,
                                DiagonalK* Diagonal},
                      StickCase{"HalfRight", 16384, 0, 0.5 / 3.0, 0.0},
                      StickCase{"FullRightJustUnderOne", 32767, 0, FullK* Full, 0.0},
                      StickCase{"FullUp", 0, 32767, 0.0, FullK* Full},
                      StickCase{"CornerClampedToFullScale", 32767, 32767, Full, Full},
                      StickCase{"FullLeftDownCorner", -32768, -32768, -1.0, -1.0}),
    CaseName<StickCase>);

// Full times FullK is about 0.99993, just under 1 and above 0.9999.
TEST_F(InputTest, FullRightDeflectionStaysBelowOne) {
    FakeGamepad.slots[0].result = StatusOk;
    FakeGamepad.slots[0].state.thumbRX = 32767;
    PollController(ControllerSlots[0]);
    EXPECT_LT(ControllerSlots[0].rightX.Delta, 1.0f);
    EXPECT_GT(ControllerSlots[0].rightX.Delta, 0.9999f);
}

// Each poll adds its deflection to Total, so two polls of 0.5/3 give 1/3, while Delta holds the
// last poll's value and survives two frame ends.
TEST_F(InputTest, EveryPollAddsItsDeflectionAndDeltasStayBetweenPolls) {
    ControllerSlot& slot = ControllerSlots[0];
    FakeGamepad.slots[0].result = StatusOk;
    FakeGamepad.slots[0].state.thumbLX = 16384;
    PollController(slot);
    PollController(slot);
    EXPECT_NEAR(slot.leftX.Total, 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(slot.leftX.Delta, 0.5 / 3.0, 1e-6);
    EndFrame();
    EndFrame();
    EXPECT_NEAR(slot.leftX.Delta, 0.5 / 3.0, 1e-6) << "a stick held still keeps steering";
}

// Any trigger value above 0 presses its trigger record, even 1; the bits 0x1000, 0x2000 and 0x0080
// press A, B and the right stick, and the packet number is copied into rawState.
TEST_F(InputTest, TriggersPressOnAnyValueAndButtonsFollowTheirBits) {
    ControllerSlot& slot = ControllerSlots[0];
    FakeGamepad.slots[0].result = StatusOk;
    GamepadState& state = FakeGamepad.slots[0].state;
    state.leftTrigger = 1;
    state.rightTrigger = 255;
    state.buttons = 0x1000 | 0x2000 | 0x0080;
    state.packetNumber = 7;
    PollController(slot);
    EXPECT_TRUE(slot.connected);
    EXPECT_EQ(slot.rawState.packetNumber, 7u);
    EXPECT_EQ(slot.leftTrigger, 1);
    EXPECT_EQ(slot.rightTrigger, 255);
    EXPECT_EQ(slot.buttons[LeftTriggerButton]->state, Pressed);
    EXPECT_EQ(slot.buttons[RightTriggerButton]->state, Pressed);
    EXPECT_EQ(slot.buttons[AButton]->state, Pressed);
    EXPECT_EQ(slot.buttons[BButton]->state, Pressed);
    EXPECT_EQ(slot.buttons[RightStickButton]->state, Pressed);
    EXPECT_EQ(slot.buttons[XButton]->state, Up);
    EXPECT_EQ(slot.buttons[StartButton]->state, Up);

    // In the next frame, the left trigger at 0 and B with its bit cleared read Released, while the
    // right trigger and A stay Held.
    EndFrame();
    state.leftTrigger = 0;
    state.buttons = 0x1000;
    PollController(slot);
    EXPECT_EQ(slot.buttons[LeftTriggerButton]->state, Released);
    EXPECT_EQ(slot.buttons[RightTriggerButton]->state, Held);
    EXPECT_EQ(slot.buttons[AButton]->state, Held);
    EXPECT_EQ(slot.buttons[BButton]->state, Released);
    // One frame later the released records read Up.
    EndFrame();
    PollController(slot);
    EXPECT_EQ(slot.buttons[LeftTriggerButton]->state, Up);
    EXPECT_EQ(slot.buttons[BButton]->state, Up);
}

// A failed read marks the slot disconnected and clears rawState, but keeps the deltas, trigger
// values and button records, and the frame's end skips the slot, so A, pressed in the last good
// poll, stays Pressed.
TEST_F(InputTest, UnpluggedControllerKeepsItsStateAndIsNotRolledOver) {
    ControllerSlot& slot = ControllerSlots[0];
    FakeGamepad.slots[0].result = StatusOk;
    FakeGamepad.slots[0].state.buttons = 0x2000; // B
    FakeGamepad.slots[0].state.thumbLX = 32767;
    FakeGamepad.slots[0].state.leftTrigger = 200;
    PollController(slot);
    EndFrame();
    FakeGamepad.slots[0].state.buttons = 0x2000 | 0x1000; // A goes down in the last report
    PollController(slot);
    const float deltaBefore = slot.leftX.Delta;
    ASSERT_EQ(slot.buttons[BButton]->state, Held);

    FakeGamepad.slots[0].result = GamepadNotConnected;
    PollController(slot);
    EXPECT_FALSE(slot.connected);
    EXPECT_EQ(slot.rawState.buttons, 0);
    EXPECT_EQ(slot.rawState.thumbLX, 0);
    EXPECT_EQ(slot.leftX.Delta, deltaBefore);
    EXPECT_EQ(slot.leftTrigger, 200);
    EndFrame();
    EndFrame();
    EXPECT_EQ(slot.buttons[BButton]->state, Held);
    EXPECT_EQ(slot.buttons[AButton]->state, Pressed) << "no roll-over while not connected";
    EXPECT_EQ(slot.buttons[LeftTriggerButton]->state, Held);
}

// A keyboard report polls no slot; one HID report from any device reads each of the four slots
// once, and only slot 2, whose read succeeds, becomes connected with Start pressed.
TEST_F(InputTest, HidReportPollsTheFourSlotsWhateverTheDevice) {
    FakeGamepad.slots[2].result = StatusOk;
    FakeGamepad.slots[2].state.buttons = 0x0010; // Start
    SendKey(VkW, Down);
    for (const FakeGamepadSlot& slot : FakeGamepad.slots) {
        EXPECT_EQ(slot.reads, 0) << "only HID reports poll";
    }
    RawInputReport report = HidReport();
    report.header.device = 0x1234;
    EXPECT_EQ(Send(report), StatusOk);
    for (const FakeGamepadSlot& slot : FakeGamepad.slots) {
        EXPECT_EQ(slot.reads, 1);
    }
    EXPECT_FALSE(ControllerSlots[0].connected);
    EXPECT_TRUE(ControllerSlots[2].connected);
    EXPECT_EQ(ControllerSlots[2].buttons[StartButton]->state, Pressed);
}

// ---- Bad reports ----

TEST_F(InputTest, ReportsThatCannotBeTakenChangeNothing) {
    SendKey(VkW, Down);
    Send(MouseReport(RawMouseRightButtonDown, 0, 3, 4));
    // A snapshot taken after W and the right button went down, compared after each report that
    // must be dropped.
    const std::string before = DescribeInputState();

    // An unknown report type, carrying what would be a key-up for W.
    RawInputReport unknown = KeyboardReport(VkW, KeyUp);
    // Type 7 is none of keyboard, mouse or HID; it is taken as handled with status OK and changes
    // nothing.
    unknown.header.type = 7;
    EXPECT_EQ(Send(unknown), StatusOk);
    EXPECT_EQ(DescribeInputState(), before);

    // A report that cannot be read in full: the read's error comes back.
    const RawInputHandle partial = StoreFakeReport(KeyboardReport(VkW, KeyUp), ReportSize);
    // Handles count from 1, so the report sits at index handle - 1; delivering 4 bytes fewer than
    // its size makes the read come up short.
    FakeRawInput.reports[partial - 1].delivered = ReportSize - 4;
    // Error numbers come back as the platform's codes of the same meaning: EIO is an I/O
    // device error (1117), EBADF an invalid handle (6).
    EXPECT_EQ(HandleRawInput(InputMessage(partial)), StatusFromError(1117));
    EXPECT_EQ(DescribeInputState(), before);

    // A handle without a report (overwritten, or never given).
    EXPECT_EQ(HandleRawInput(InputMessage(FakeReportCapacity + 5)), StatusFromError(6));
    // Handle 0 lies below the first handle and FakeReportCapacity + 5 past the last slot; both
    // give the invalid-handle code.
    EXPECT_EQ(HandleRawInput(InputMessage(0)), StatusFromError(6));
    EXPECT_EQ(DescribeInputState(), before);

    // A keyboard or mouse report too short for its body.
    EXPECT_EQ(Send(KeyboardReport(VkW, KeyUp), sizeof(RawInputHeader)), StatusOk);
    // Header plus 4 bytes, like the bare header above, is taken with status OK and changes
    // nothing.
    EXPECT_EQ(Send(MouseReport(0, 0, 10, 10), sizeof(RawInputHeader) + 4), StatusOk);
    // A report larger than any report: dropped.
    EXPECT_EQ(Send(KeyboardReport(VkW, KeyUp), 4096), StatusOk);
    EXPECT_EQ(DescribeInputState(), before);

    // The records still hold what the first two reports set.
    EXPECT_EQ(ActionBindings.kForward.state, Pressed);
    EXPECT_EQ(MouseButtons[2]->state, Pressed);
}

// 6000 reports cycle through W down, W up, a wheel notch with motion (1, -1) and a HID report,
// 1500 of each: X sums to 1500, Y to -1500, the wheel to 1500 x 120 = 180000, and each slot is
// read 1500 times. The last W report, at i = 5997, is a release.
TEST_F(InputTest, FloodOfReportsInOneFrameIsTakenInFull) {
    FakeGamepad.slots[0].result = StatusOk;
    FakeGamepad.slots[0].state.buttons = 0x1000;
    constexpr int Reports = 6000;
    for (int i = 0; i < Reports; ++i) {
        switch (i % 4) {
        case 0:
            SendKey(VkW, Down);
            break;
        case 1:
            SendKey(VkW, KeyUp);
            break;
        case 2:
            Send(MouseReport(RawMouseWheel, 120, 1, -1));
            break;
        default:
            Send(HidReport());
            break;
        }
    }
    EXPECT_EQ(ActionBindings.kForward.state, Released);
    EXPECT_EQ(MouseMotion.X.Total, 1500.0f);
    EXPECT_EQ(MouseMotion.Y.Total, -1500.0f);
    EXPECT_EQ(MouseMotion.Wheel.Total, 180000.0f);
    EXPECT_EQ(FakeGamepad.slots[3].reads, Reports / 4);
    // Polled 1500 times in one frame with A down, A stays Pressed until the frame ends.
    EXPECT_EQ(ControllerSlots[0].buttons[AButton]->state, Pressed);
    EndFrame();
    EXPECT_EQ(ActionBindings.kForward.state, Up);
    EXPECT_EQ(ControllerSlots[0].buttons[AButton]->state, Held);
}

// ---- The input stage ----

class InputStageTest : public InputTest {
  protected:
    // The working directory moves to a fresh temporary folder so config.ini is written and read
    // there, and LastStatus starts at 12345 so a test can see the stage overwrite it.
    void SetUp() override {
        InputTest::SetUp();
        BuildInputTables(); // the action bindings without code and label, as before the stage
        previous = fs::current_path();
        folder = MakeTempFolder("velmora-input-");
        fs::current_path(folder);
        Settings = SettingsRecord{};
        Settings.Debug = true;
        DebugConsole.open = true;
        FakeConsole.written.clear();
        LastStatus = 12345;
    }
    // The previous directory is restored before the folder is removed, since until then the folder
    // is the current directory.
    void TearDown() override {
        Settings = SettingsRecord{};
        DebugConsole = DebugConsoleRecord{};
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    // Writes config.ini with Debug on and the given lines under [controls], then LoadSettings
    // reads it from the current directory.
    void LoadConfig(const std::string& controls) {
        std::ofstream("config.ini") << "[game]\nDebug=1\n[controls]\n" << controls;
        LoadSettings();
    }

    fs::path previous;
    fs::path folder;
};

// One call registers four devices on usage page 1 with usages 2, 6, 5 and 4, the first with flags
// 0x30, all aimed at MainWindow, then reads every gamepad slot once and binds the seven default
// keys; MainWindow is cleared right after so later tests see null.
TEST_F(InputStageTest, RegistersTheFourDevicesProbesTheSlotsAndBindsTheActions) {
    LoadConfig("");
    MainWindow = reinterpret_cast<WindowHandle>(0x1000);
    FakeGamepad.slots[1].result = StatusOk;
    EXPECT_EQ(InitializeInput(), StatusOk);
    MainWindow = nullptr;
    EXPECT_EQ(LastStatus, StatusOk);
    EXPECT_EQ(FakeConsole.written, L"Initializing RID objects... done\n");

    ASSERT_EQ(FakeRawInput.registeredCount, 4u);
    EXPECT_EQ(FakeRawInput.registeredElementSize, sizeof(RawInputDevice));
    const uint16_t usages[4] = {2, 6, 5, 4};
    const uint32_t flags[4] = {0x30, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FakeRawInput.registered[i].usagePage, 1);
        EXPECT_EQ(FakeRawInput.registered[i].usage, usages[i]);
        EXPECT_EQ(FakeRawInput.registered[i].flags, flags[i]);
        EXPECT_EQ(FakeRawInput.registered[i].target, reinterpret_cast<WindowHandle>(0x1000));
    }
    for (uint8_t i = 0; i < GamepadSlotCount; ++i) {
        EXPECT_EQ(ControllerSlots[i].index, i);
        // Only slot 1's read succeeds, so only slot 1 is connected.
        EXPECT_EQ(ControllerSlots[i].connected, i == 1 ? 1 : 0);
        EXPECT_EQ(FakeGamepad.slots[i].reads, 1);
    }

    const std::vector<std::pair<const KeyBinding*, std::pair<std::string, uint16_t>>> bound = {
        {&ActionBindings.kForward, {"W", 0x57}},    {&ActionBindings.kBackward, {"S", 0x53}},
        {&ActionBindings.kLeft, {"A", 0x41}},       {&ActionBindings.kRight, {"D", 0x44}},
        {&ActionBindings.kSprint, {"Shift", 0xA0}}, {&ActionBindings.kJump, {"Space", 0x20}},
        {&ActionBindings.kAction, {"E", 0x45}}};
    for (const auto& [record, expected] : bound) {
        EXPECT_EQ(record->name, expected.first);
        EXPECT_EQ(record->code, expected.second);
    }
}

// A failed registration is logged with its status, stored in LastStatus and returned; nothing is
// bound and no slot is read. EACCES comes back as platform code 5, and an error number of 0 still
// gives StatusFail.
TEST_F(InputStageTest, FailedRegistrationLogsAndReturnsItsStatusWithoutBinding) {
    LoadConfig("");
    FakeRawInput.registrationFails = true;
    FakeRawInput.registrationError = EACCES;
    const Status status = InitializeInput();
    EXPECT_EQ(status, StatusFromError(5)); // access denied
    EXPECT_EQ(LastStatus, status);
    EXPECT_EQ(FakeConsole.written,
              L"Initializing RID objects... ERROR: " + std::to_wstring(status) + L"\n");
    EXPECT_EQ(ActionBindings.kForward.code, 0);
    EXPECT_STREQ(ActionBindings.kForward.name, "");
    EXPECT_EQ(FakeGamepad.slots[0].reads, 0);

    // A failure that names no error number still fails the stage.
    FakeRawInput.registrationError = 0;
    EXPECT_EQ(InitializeInput(), StatusFail);
}

struct BindingCase {
    const char* name;
    const char* text;  // the kForward value in config.ini
    uint16_t expected; // the code bound
};

class ConfiguredBinding : public InputStageTest,
                          public ::testing::WithParamInterface<BindingCase> {};

// Only the low 16 bits of the configured number are bound and the label stays W: 0x10057 binds
// 0x57 and -1 binds 0xFFFF. A key down with the bound code then presses the record.
TEST_P(ConfiguredBinding, LowSixteenBitsAreBoundUnderTheFixedLabel) {
    LoadConfig(std::string("kForward=") + GetParam().text + "\n");
    ASSERT_EQ(InitializeInput(), StatusOk);
    EXPECT_EQ(ActionBindings.kForward.code, GetParam().expected);
    EXPECT_STREQ(ActionBindings.kForward.name, "W");
    SendKey(GetParam().expected, Down);
    EXPECT_EQ(ActionBindings.kForward.state, Pressed);
}

// Values may be written in hex or decimal: "87" binds 0x57.
INSTANTIATE_TEST_SUITE_P(Bindings, ConfiguredBinding,
                         ::testing::Values(BindingCase{"UpArrow", "0x26", VkUp},
                                           BindingCase{"Decimal", "87", 0x57},
                                           BindingCase{"BeyondSixteenBits", "0x10057", 0x57},
                                           BindingCase{"FarBeyondSixteenBits", "0x7FFF0026", VkUp},
                                           BindingCase{"Negative", "-1", 0xFFFF}),
                         CaseName<BindingCase>);

// After rebinding, W's code no longer matches kForward, so only the Up arrow presses it.
TEST_F(InputStageTest, ReboundActionNoLongerAnswersItsDefaultKey) {
    LoadConfig("kForward=0x26\n");
    ASSERT_EQ(InitializeInput(), StatusOk);
    SendKey(VkW, Down);
    EXPECT_EQ(ActionBindings.kForward.state, Up);
    SendKey(VkUp, Down);
    EXPECT_EQ(ActionBindings.kForward.state, Pressed);
}
} // namespace
