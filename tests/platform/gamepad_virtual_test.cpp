// The SDL gamepad and raw-input services with controllers attached through SDL's virtual
// joystick API: plugging, buttons, sticks and triggers, unplugging, slot assignment, and the
// HID reports that make the input handler poll the slots. No display is needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "input/button_states.h"
#include "input/input_stage.h"
#include "input/input_tables.h"
#include "input/raw_input_handler.h"
#include "platform/gamepad.h"
#include "platform/input_frames.h"
#include "platform/raw_input.h"
#include "platform/sdl_gl/sdl_video.h"
#include "platform/virtual_pad.h"

namespace {
// Scans every change for one of the given kind from the given controller; an empty list gives
// false, and several matches count the same as one.
bool Contains(const std::vector<RawControllerChange>& changes, uint8_t kind,
              SDL_JoystickID controller) {
    for (const RawControllerChange& change : changes) {
        if (change.change == kind && change.controller == controller) {
            return true;
        }
    }
    return false;
}

// Reads a slot into a fresh state whose packet number is preset. The status goes back only when a
// place for it is given, and the state is returned whether the read succeeded or not.
GamepadState Read(uint32_t index, Status* status = nullptr) {
    GamepadState state;
    state.packetNumber = 0xDEAD;
    const Status result = ReadGamepadState(index, &state);
    if (status != nullptr) {
        *status = result;
    }
    return state;
}

// What the input stage saw of a controller plugged in before it ran.
struct EarlyControllerRecord {
    // Stays -1 until the suite setup attaches the early pad.
    SDL_JoystickID instance = -1;
    // Starts as a failure, so a setup that stops before RegisterInputDevices runs leaves the first
    // test failing.
    Status stage = StatusFail;
    bool connectedAtStage[GamepadSlotCount] = {};
    std::vector<RawControllerChange> firstDrain;
    // Starts as StatusOk, so the test passes only when the read after the unplug really reports
    // GamepadNotConnected.
    Status afterUnplug = StatusOk;
};
// Filled once by the static SetUpTestSuite before any test runs, and only read afterwards by
// ControllerPluggedBeforeStartUpIsFound.
EarlyControllerRecord EarlyController;

class VirtualControllers : public ::testing::Test {
  protected:
    // The order matters. The pad is attached before RegisterInputDevices, so the stage meets a
    // controller that is already present. The slots are copied right after the stage, and the
    // first drain shows whether the pad announces itself. The pad is detached and drained before
    // the read so the removal reaches the handler. The frame ends last so no button state carries
    // into the tests.
    static void SetUpTestSuite() {
        ASSERT_TRUE(SetUpInputWithoutDisplay()) << SDL_GetError();
        // A controller already plugged in when the input stage runs.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        VirtualPad early = Attach("early pad");
        EarlyController.instance = early.instance;
        EarlyController.stage = RegisterInputDevices();
        for (uint32_t i = 0; i < GamepadSlotCount; ++i) {
            EarlyController.connectedAtStage[i] = ControllerSlots[i].connected != 0;
        }
        EarlyController.firstDrain = DrainMessages();
        Detach(early);
        DrainMessages();
        Read(0, &EarlyController.afterUnplug);
        EndInputFrame();
    }

    // Detaches all three pad members whether or not the test attached them. It then drains the
    // removals and ends the frame, so the next test finds free slots and rolled-over buttons.
    void TearDown() override {
        for (VirtualPad* pad : {&first, &second, &third}) {
            Detach(*pad);
        }
        DrainMessages();
        EndInputFrame();
    }

    VirtualPad first;
    VirtualPad second;
    VirtualPad third;
};

TEST_F(VirtualControllers, ControllerPluggedBeforeStartUpIsFound) {
    EXPECT_EQ(EarlyController.stage, StatusOk);
    EXPECT_TRUE(EarlyController.connectedAtStage[0]);
    EXPECT_FALSE(EarlyController.connectedAtStage[1]);
    EXPECT_TRUE(Contains(EarlyController.firstDrain, RawControllerAdded, EarlyController.instance))
        << "the controller announces itself once reports are registered";
    EXPECT_EQ(EarlyController.afterUnplug, GamepadNotConnected);
    // Each slot keeps its own position as its index, from 0 up to GamepadSlotCount - 1.
    for (uint8_t i = 0; i < GamepadSlotCount; ++i) {
        EXPECT_EQ(ControllerSlots[i].index, i);
    }
}

TEST_F(VirtualControllers, PlugPressMoveAndUnplug) {
    Status status = StatusOk;
    Read(0, &status);
    EXPECT_EQ(status, GamepadNotConnected);

    first = Attach("first pad");
    std::vector<RawControllerChange> changes = DrainMessages();
    EXPECT_TRUE(Contains(changes, RawControllerAdded, first.instance));
    GamepadState state = Read(0, &status);
    EXPECT_EQ(status, StatusOk);
    EXPECT_EQ(state.buttons, 0);
    EXPECT_EQ(state.leftTrigger, 0);
    EXPECT_EQ(state.rightTrigger, 0);
    EXPECT_EQ(state.thumbLX, 0);
    EXPECT_EQ(state.thumbLY, 0);
    EXPECT_TRUE(ControllerSlots[0].connected);
    EXPECT_FALSE(ControllerSlots[1].connected);
    // Kept to show that the packet number stays the same for an unchanged state and changes once a
    // button does.
    const uint32_t restPacket = state.packetNumber;
    EXPECT_EQ(Read(0).packetNumber, restPacket) << "an unchanged state keeps its packet number";

    // A and B.
    SetButton(first, SDL_CONTROLLER_BUTTON_A, true);
    SetButton(first, SDL_CONTROLLER_BUTTON_B, true);
    changes = DrainMessages();
    EXPECT_TRUE(Contains(changes, RawControllerButton, first.instance));
    state = Read(0);
    // A is bit 0x1000 and B is 0x2000, so both down read as 0x3000; rolling the frame over then
    // turns pressed into held.
    EXPECT_EQ(state.buttons, 0x1000 | 0x2000);
    EXPECT_NE(state.packetNumber, restPacket);
    EXPECT_EQ(ControllerSlots[0].buttons[AButton]->state, Pressed);
    EXPECT_EQ(ControllerSlots[0].buttons[BButton]->state, Pressed);
    EXPECT_EQ(ControllerSlots[0].buttons[XButton]->state, Up);
    EndInputFrame();
    EXPECT_EQ(ControllerSlots[0].buttons[AButton]->state, Held);

    // Both sticks to opposite corners; SDL's y grows downwards, the state's upwards.
    SetAxis(first, SDL_CONTROLLER_AXIS_LEFTX, INT16_MAX);
    // INT16_MIN on LEFTY comes back as thumbLY 32767, not 32768, because the flipped value stays
    // within int16. RIGHTY's INT16_MAX flips to -32767, while RIGHTX's INT16_MIN passes through
    // unchanged as -32768.
    SetAxis(first, SDL_CONTROLLER_AXIS_LEFTY, INT16_MIN); // full up
    SetAxis(first, SDL_CONTROLLER_AXIS_RIGHTX, INT16_MIN);
    SetAxis(first, SDL_CONTROLLER_AXIS_RIGHTY, INT16_MAX); // full down
    // A full left trigger reads 255 in both the state and the slot, and that already presses the
    // left trigger button.
    SetAxis(first, SDL_CONTROLLER_AXIS_TRIGGERLEFT, INT16_MAX);
    changes = DrainMessages();
    EXPECT_TRUE(Contains(changes, RawControllerAxis, first.instance));
    state = Read(0);
    EXPECT_EQ(state.thumbLX, 32767);
    EXPECT_EQ(state.thumbLY, 32767);
    EXPECT_EQ(state.thumbRX, -32768);
    EXPECT_EQ(state.thumbRY, -32767);
    EXPECT_EQ(state.leftTrigger, 255);
    EXPECT_EQ(state.rightTrigger, 0);
    EXPECT_EQ(state.buttons, 0x1000 | 0x2000);
    const ControllerSlot& slot = ControllerSlots[0];
    EXPECT_GT(slot.leftX.Delta, 0.99f);
    EXPECT_GT(slot.leftY.Delta, 0.99f) << "up is positive";
    EXPECT_LT(slot.rightX.Delta, -0.99f);
    EXPECT_LT(slot.rightY.Delta, -0.99f);
    EXPECT_EQ(slot.leftTrigger, 255);
    EXPECT_EQ(slot.buttons[LeftTriggerButton]->state, Pressed);
    EXPECT_EQ(slot.buttons[RightTriggerButton]->state, Up);

    // A light touch of the right trigger already reads as pressed.
    SetAxis(first, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, INT16_MIN + 1024);
    DrainMessages();
    state = Read(0);
    EXPECT_GT(state.rightTrigger, 0);
    EXPECT_LT(state.rightTrigger, 16);
    EXPECT_EQ(slot.buttons[RightTriggerButton]->state, Pressed);

    // Unplugged with A and B down: the slot empties and the records keep their states.
    EndInputFrame();
    Detach(first);
    changes = DrainMessages();
    EXPECT_TRUE(Contains(changes, RawControllerRemoved, first.instance));
    Read(0, &status);
    EXPECT_EQ(status, GamepadNotConnected);
    EXPECT_FALSE(slot.connected);
    // The slot's raw buttons are cleared even though its button records are not.
    EXPECT_EQ(slot.rawState.buttons, 0);
    EndInputFrame();
    EXPECT_EQ(slot.buttons[AButton]->state, Held);
    EXPECT_EQ(slot.buttons[BButton]->state, Held);

    // A second controller takes the freed slot.
    second = Attach("second pad");
    SetButton(second, SDL_CONTROLLER_BUTTON_Y, true);
    changes = DrainMessages();
    EXPECT_TRUE(Contains(changes, RawControllerAdded, second.instance));
    state = Read(0, &status);
    EXPECT_EQ(status, StatusOk);
    EXPECT_EQ(state.buttons, 0x8000);
    EXPECT_TRUE(slot.connected);
    EXPECT_EQ(slot.buttons[YButton]->state, Pressed);
    EXPECT_EQ(slot.buttons[AButton]->state, Released);
}

TEST_F(VirtualControllers, ConnectedControllersKeepTheirSlots) {
    first = Attach("first pad");
    DrainMessages();
    second = Attach("second pad");
    DrainMessages();
    SetButton(second, SDL_CONTROLLER_BUTTON_X, true);
    SetButton(first, SDL_CONTROLLER_BUTTON_START, true);
    DrainMessages();
    // The two pads fill slots 0 and 1 in attach order, so START on the first reads 0x0010 in slot
    // 0 and X on the second reads 0x4000 in slot 1.
    EXPECT_EQ(Read(0).buttons, 0x0010);
    EXPECT_EQ(Read(1).buttons, 0x4000);

    Detach(first);
    DrainMessages();
    Status status = StatusOk;
    Read(0, &status);
    EXPECT_EQ(status, GamepadNotConnected);
    EXPECT_EQ(Read(1, &status).buttons, 0x4000) << "the second controller stays in slot 1";
    EXPECT_EQ(status, StatusOk);

    // With slot 0 freed and slot 1 taken, the third pad goes to slot 0, where its DPAD_LEFT reads
    // 0x0004.
    third = Attach("third pad");
    SetButton(third, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    DrainMessages();
    EXPECT_EQ(Read(0).buttons, 0x0004) << "a new controller takes the lowest free slot";
    EXPECT_EQ(Read(1).buttons, 0x4000);
    Read(2, &status);
    EXPECT_EQ(status, GamepadNotConnected);
    // Index 4 is one past the four slots and reports not connected, like an empty slot.
    Read(4, &status);
    EXPECT_EQ(status, GamepadNotConnected);
}

// Each button is pressed and released alone, with a drain after each change, so every read shows
// exactly one bit; GUIDE has no bit and reads 0.
TEST_F(VirtualControllers, EveryButtonHasItsBit) {
    first = Attach("first pad");
    DrainMessages();
    const struct {
        SDL_GameControllerButton button;
        uint16_t bit;
    } buttons[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},
                   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
                   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},
                   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
                   {SDL_CONTROLLER_BUTTON_START, 0x0010},
                   {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
                   {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},
                   {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
                   {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},
                   {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
                   {SDL_CONTROLLER_BUTTON_A, 0x1000},
                   {SDL_CONTROLLER_BUTTON_B, 0x2000},
                   {SDL_CONTROLLER_BUTTON_X, 0x4000},
                   {SDL_CONTROLLER_BUTTON_Y, 0x8000},
                   {SDL_CONTROLLER_BUTTON_GUIDE, 0}};
    for (const auto& b : buttons) {
        SetButton(first, b.button, true);
        DrainMessages();
        EXPECT_EQ(Read(0).buttons, b.bit) << int(b.button);
        SetButton(first, b.button, false);
        DrainMessages();
    }
}
} // namespace
