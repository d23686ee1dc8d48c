// Controllers coming and going while frames run: one to four virtual pads are plugged in and
// unplugged in a random order for 100 cycles, through the real gamepad and raw-input services
// and the input handler. After every step each connected pad must be in the slot it took, a
// freed slot must go to the next pad, empty slots must read as disconnected with no buttons,
// and neither SDL's joysticks nor the process's descriptors may pile up.
//
// The order comes from the printed test seed; VELMORA_TEST_SEED repeats a run.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "input/input_stage.h"
#include "input/input_tables.h"
#include "platform/gamepad.h"
#include "platform/input_frames.h"
#include "platform/sdl_gl/sdl_video.h"
#include "platform/virtual_pad.h"
#include "unit/test_seed.h"

namespace {
constexpr int Cycles = 100;

// Each connected pad holds one button of its own, so a slot's state tells which pad it reads.
struct PadButton {
    SDL_GameControllerButton button;
    uint16_t bit;
    ControllerButtonIndex record;
};
constexpr PadButton PadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, 0x1000, AButton},
    {SDL_CONTROLLER_BUTTON_B, 0x2000, BButton},
    {SDL_CONTROLLER_BUTTON_X, 0x4000, XButton},
    {SDL_CONTROLLER_BUTTON_Y, 0x8000, YButton},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001, DPadUpButton},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002, DPadDownButton},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004, DPadLeftButton},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008, DPadRightButton},
    {SDL_CONTROLLER_BUTTON_START, 0x0010, StartButton},
    {SDL_CONTROLLER_BUTTON_BACK, 0x0020, BackButton},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100, LeftBumperButton},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200, RightBumperButton},
};
constexpr int PadButtonCount = static_cast<int>(std::size(PadButtons));

struct PluggedPad {
    VirtualPad pad;
    int slot = -1;   // the slot it must stay in
    int button = -1; // index into PadButtons
};

int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

class ControllerHotPlug : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(SetUpInputWithoutDisplay()) << SDL_GetError();
        ASSERT_EQ(RegisterInputDevices(), StatusOk);
    }

    // One frame as the loop runs it, as far as input goes: drain, then roll over.
    static void RunFrames(int count) {
        for (int i = 0; i < count; ++i) {
            DrainMessages();
            EndInputFrame();
        }
    }

    int LowestFreeSlot() const {
        for (int slot = 0; slot < static_cast<int>(GamepadSlotCount); ++slot) {
            bool taken = false;
            for (const PluggedPad& plugged : pads) {
                taken = taken || plugged.slot == slot;
            }
            if (!taken) {
                return slot;
            }
        }
        return -1;
    }

    int UnusedButton(std::mt19937& random) const {
        for (;;) {
            const int candidate = static_cast<int>(random() % PadButtonCount);
            bool used = false;
            for (const PluggedPad& plugged : pads) {
                used = used || plugged.button == candidate;
            }
            if (!used) {
                return candidate;
            }
        }
    }

    void Plug(std::mt19937& random) {
        PluggedPad plugged;
        plugged.slot = LowestFreeSlot();
        plugged.button = UnusedButton(random);
        const std::string name = "pad " + std::to_string(++plugCount);
        plugged.pad = Attach(name.c_str());
        SetButton(plugged.pad, PadButtons[plugged.button].button, true);
        pads.push_back(plugged);
        trace += " +" + std::to_string(plugged.slot);
    }

    void Unplug(size_t which) {
        trace += " -" + std::to_string(pads[which].slot);
        gone.push_back(pads[which].pad.instance);
        Detach(pads[which].pad);
        pads.erase(pads.begin() + static_cast<std::ptrdiff_t>(which));
    }

    // Everything the step must leave as it was promised; the trace says how it got there.
    void CheckSlots(int baselineDescriptors) {
        SCOPED_TRACE("steps so far:" + trace);
        std::array<const PluggedPad*, GamepadSlotCount> inSlot{};
        for (const PluggedPad& plugged : pads) {
            inSlot[static_cast<size_t>(plugged.slot)] = &plugged;
        }
        for (uint32_t slot = 0; slot < GamepadSlotCount; ++slot) {
            const ControllerSlot& record = ControllerSlots[slot];
            GamepadState state;
            const Status status = ReadGamepadState(slot, &state);
            if (const PluggedPad* plugged = inSlot[slot]) {
                const PadButton& button = PadButtons[plugged->button];
                EXPECT_EQ(status, StatusOk) << "slot " << slot;
                EXPECT_EQ(state.buttons, button.bit) << "slot " << slot << " reads another pad";
                EXPECT_TRUE(record.connected) << "slot " << slot;
                EXPECT_EQ(record.rawState.buttons, button.bit) << "slot " << slot;
                EXPECT_TRUE(IsDown(*record.buttons[button.record])) << "slot " << slot;
            } else {
                EXPECT_EQ(status, GamepadNotConnected) << "slot " << slot;
                EXPECT_EQ(state.buttons, 0) << "slot " << slot;
                EXPECT_FALSE(record.connected) << "slot " << slot;
                EXPECT_EQ(record.rawState.buttons, 0) << "slot " << slot;
            }
        }
        EXPECT_EQ(SDL_NumJoysticks(), static_cast<int>(pads.size()));
        for (const SDL_JoystickID instance : gone) {
            EXPECT_EQ(SDL_GameControllerFromInstanceID(instance), nullptr)
                << "an unplugged controller is still open";
            EXPECT_EQ(SDL_JoystickFromInstanceID(instance), nullptr)
                << "an unplugged joystick is still open";
        }
        gone.clear();
        EXPECT_EQ(OpenDescriptors(), baselineDescriptors);
    }

    void TearDown() override {
        while (!pads.empty()) {
            Unplug(0);
        }
        RunFrames(1);
    }

    std::vector<PluggedPad> pads;
    std::vector<SDL_JoystickID> gone; // unplugged since the last check
    std::string trace;
    int plugCount = 0;
};

TEST_F(ControllerHotPlug, PadsComeAndGoWithoutConfusingTheSlots) {
    const unsigned seed = TestSeed();
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);

    // A first pad in and out, so whatever SDL opens once for controllers is open before the
    // descriptors are counted.
    Plug(random);
    RunFrames(2);
    Unplug(0);
    RunFrames(2);
    trace.clear();
    const int baselineDescriptors = OpenDescriptors();

    int reusedSlots = 0;
    for (int cycle = 0; cycle < Cycles && !HasFailure(); ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        trace.clear();
        // Up to four pads in this cycle, unplugged ones making room on the way; it ends empty.
        const int plugs = 1 + static_cast<int>(random() % GamepadSlotCount);
        int plugged = 0;
        while (plugged < plugs || !pads.empty()) {
            // Mostly one change per step; sometimes two land in the same frame.
            const int changes = random() % 4 == 0 ? 2 : 1;
            for (int change = 0; change < changes; ++change) {
                const bool room = pads.size() < GamepadSlotCount;
                const bool plug = plugged < plugs && room && (pads.empty() || random() % 2 != 0);
                if (plug) {
                    const int slot = LowestFreeSlot();
                    reusedSlots += slot < static_cast<int>(pads.size()) ? 1 : 0;
                    Plug(random);
                    ++plugged;
                } else if (!pads.empty()) {
                    Unplug(random() % pads.size());
                }
            }
            trace += " |";
            RunFrames(1 + static_cast<int>(random() % 3));
            CheckSlots(baselineDescriptors);
        }
    }
    std::printf("%d plugs, %d of them into a slot below a connected pad\n", plugCount, reusedSlots);
    EXPECT_GT(reusedSlots, 0) << "the run never freed a slot below a connected pad";
}
} // namespace
