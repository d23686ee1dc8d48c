// Escape's pause transitions over frames of keyboard reports, through the real raw-input
// handler and the roll-over at the end of every frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/button_states.h"
#include "input/input_tables.h"
#include "input/raw_input_handler.h"
#include "services/app_state.h"
#include "simulation/game_state.h"
#include "unit/fakes/input_fakes.h"

namespace {
constexpr uint16_t VkEscape = 0x1B;

// One frame: the Escape reports of its message drain ("down", "up", "sysdown", "sysup"),
// then the state and dimming expected after UpdateGameState.
struct Frame {
    std::vector<uint32_t> messages;
    int32_t state;
    bool dimmed;
};

struct Case {
    const char* name;
    int32_t start;
    std::vector<Frame> frames;
};

constexpr uint32_t Down = WindowMessageKeyDown;
constexpr uint32_t KeyUp = WindowMessageKeyUp;
constexpr uint32_t SysDown = WindowMessageSysKeyDown;
constexpr uint32_t SysUp = WindowMessageSysKeyUp;

void SendEscape(uint32_t message) {
    RawInputReport report;
    report.header.type = RawInputTypeKeyboard;
    report.header.size = sizeof(RawInputHeader) + 16;
    report.data.keyboard = RawKeyboardReport{};
    report.data.keyboard.virtualKey = VkEscape;
    report.data.keyboard.message = message;
    const RawInputHandle handle = StoreFakeReport(report, report.header.size);
    HandleRawInput(WindowMessage{nullptr, WindowMessageInput, 0, handle});
}

class GameStateTest : public ::testing::TestWithParam<Case> {};

TEST_P(GameStateTest, EscapeTogglesOnlyInTheFrameOfItsPress) {
    BuildInputTables();
    ResetFakeRawInput();
    GameState = GetParam().start;
    int index = 0;
    for (const Frame& frame : GetParam().frames) {
        SCOPED_TRACE("frame " + std::to_string(index++));
        for (uint32_t message : frame.messages) {
            SendEscape(message);
        }
        EXPECT_EQ(UpdateGameState(), frame.dimmed);
        EXPECT_EQ(GameState, frame.state);
        RollOverInput();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, GameStateTest,
    ::testing::Values(
        // The frame that pauses is a running frame and is not dimmed; the next ones are.
        Case{"PressPauses", Running, {{{Down}, Paused, false}, {{}, Paused, true}}},
        // Only the frame of the key-down reads Pressed; key repeats keep it Held.
        Case{"HoldingTogglesOnce",
             Running,
             {{{Down}, Paused, false},
              {{Down}, Paused, true},
              {{}, Paused, true},
              {{KeyUp}, Paused, true},
              {{}, Paused, true}}},
        // The frame that resumes is still dimmed; the one after it is not.
        Case{"SecondPressResumes",
             Running,
             {{{Down}, Paused, false},
              {{KeyUp}, Paused, true},
              {{Down}, Running, true},
              {{KeyUp}, Running, false}}},
        // Down and up in one drain leave Released: nothing toggles, in either state.
        Case{"PressAndReleaseInOneFrame",
             Running,
             {{{Down, KeyUp}, Running, false}, {{}, Running, false}}},
        Case{"PressAndReleaseInOneFrameWhilePaused",
             Paused,
             {{{Down, KeyUp}, Paused, true}, {{}, Paused, true}}},
        // With Alt held Escape comes as a system key and is not the Escape record's.
        Case{"AltEscape", Running, {{{SysDown}, Running, false}, {{SysUp}, Running, false}}},
        // Before the loop the state is 0: Escape neither pauses nor dims.
        Case{"DuringStartUp", GameStarting, {{{Down}, GameStarting, false}}}),
    [](const ::testing::TestParamInfo<Case>& tested) { return std::string(tested.param.name); });
} // namespace
