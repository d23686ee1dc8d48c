// The Windows build's keyboard under Wine on a German and a US layout: keys typed through the
// X test extension by their positions (X key codes) light the caps of the actions bound to
// them, and the fixed Shift, Ctrl and Alt records follow their left keys. Each session is
// recorded, then replayed; every probe looks at a numbered frame and the states it held.
//
// AltGr is left out on the German layout: Wine 8 maps its key (ISO_Level3_Shift) to virtual
// key 0xE4 with scan code 0x68 and sends no left Ctrl with it, where Windows sends a left Ctrl
// make (scan code 1D) before right Alt (E0 38). The program's side of AltGr, the reports it
// makes of what Windows sends, is tested with the system's own scan codes by
// raw_input_keys_platform.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/hud_colours.h"
#include "e2e/hud_rects.h"
#include "e2e/replay.h"

namespace {
constexpr int Width = 1600;
constexpr int Height = 900;

// X key codes (the server's evdev numbering): the same keys whatever the layout.
constexpr int LeftShift = 50;
constexpr int RightShift = 62;
constexpr int LeftCtrl = 37;
constexpr int RightCtrl = 105;
constexpr int LeftAlt = 64;
constexpr int RightAlt = 108; // AltGr on the German layout
constexpr int KeyY = 29;      // Y on the US layout, Z on the German one
constexpr int KeyZ = 52;      // Z on the US layout, Y on the German one

// Each action on a key of its own; the fixed records are left Shift, left Ctrl and left Alt.
constexpr const char* Config = "[display]\nWindowWidth=1600\nWindowHeight=900\nVSync=1\n"
                               "[game]\nDebug=1\n"
                               "[controls]\nkForward=0xA1\nkBackward=0xA3\nkLeft=0xA5\n"
                               "kRight=0x5A\nkSprint=0xA0\nkJump=0xA2\nkAction=0xA4\n";

// Digits of frames.txt: the fixed records, then the actions in their table's order.
constexpr size_t ShiftDigit = 2;
constexpr size_t CtrlDigit = 3;
constexpr size_t AltDigit = 4;
struct ActionCap {
    const char* key; // the key bound to it
    size_t digit;
    const char* cap; // the cap the keyboard panel lights for the action, by its figures' name
};
const ActionCap Actions[] = {
    {"right Shift", 10, "W"}, {"right Ctrl", 11, "S"},         {"right Alt", 12, "A"},
    {"Z", 13, "D"},           {"left Shift", 14, "LeftShift"}, {"left Ctrl", 15, "Space"},
    {"left Alt", 16, "E"},
};

struct Step {
    int code;
    bool press;
};

struct LayoutCase {
    const char* layout;
    std::vector<std::vector<Step>> steps; // each step's keys, then a few frames
    // The states each digit goes through (without repeats), by digit.
    std::vector<std::pair<size_t, std::string>> states;
};

std::vector<std::vector<Step>> Taps(std::initializer_list<std::vector<int>> chords) {
    // Each chord's keys go down in order and up in reverse, each change a step of its own.
    std::vector<std::vector<Step>> steps;
    for (const std::vector<int>& chord : chords) {
        for (int code : chord) {
            steps.push_back({{code, true}});
        }
        for (auto it = chord.rbegin(); it != chord.rend(); ++it) {
            steps.push_back({{*it, false}});
        }
    }
    return steps;
}

class WindowsKeyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartXvfb(server, Width, Height));
        folder = MakeWorkDir("", false);
        rects = ReadHudRects(Width, Height);
    }
    void TearDown() override { StopXvfb(server); }

    // The server's layout, set before Wine starts (Wine reads it once); it holds while the
    // test's own connection is open.
    void SetLayout(const char* layout) {
        const std::string command =
            "setxkbmap -display " + DisplayName(server) + " -layout " + layout;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        XSync(server.display, False);
    }

    std::string StatesOf(size_t digit) const { return ButtonStatesOf(frames, digit); }

    XvfbServer server;
    std::string folder;
    std::vector<HudRect> rects;
    std::vector<DumpedFrame> frames;
};

TEST_F(WindowsKeyboard, KeysLightTheirCapsOnGermanAndUsLayouts) {
    const std::vector<LayoutCase> cases = {
        {"de",
         Taps({{LeftShift},
               {RightShift},
               {LeftCtrl},
               {RightCtrl},
               {LeftAlt},
               {LeftCtrl, LeftAlt},
               {KeyY},
               {KeyZ}}),
         {{ShiftDigit, "01230"},
          {14, "01230"},
          {10, "01230"},
          // Left Ctrl alone, then under left Alt.
          {CtrlDigit, "012301230"},
          {15, "012301230"},
          {11, "01230"},
          // Alt tapped alone gives system messages, which no record takes; under Ctrl it
          // goes down and up as a plain key.
          {AltDigit, "01230"},
          {16, "01230"},
          // QWERTZ: the key where US has Y is Z.
          {13, "01230"}}},
        {"us",
         Taps({{LeftShift},
               {RightShift},
               {LeftCtrl},
               {RightCtrl},
               {LeftCtrl, LeftAlt},
               {RightAlt},
               {LeftCtrl, RightAlt},
               {KeyY},
               {KeyZ}}),
         {{ShiftDigit, "01230"},
          {14, "01230"},
          {10, "01230"},
          // Left Ctrl alone, under left Alt and under right Alt.
          {CtrlDigit, "0123012301230"},
          {15, "0123012301230"},
          {11, "01230"},
          {AltDigit, "01230"},
          {16, "01230"},
          // Right Alt is an Alt key here: tapped alone a system key, under Ctrl a plain one.
          {12, "01230"},
          {13, "01230"}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.layout);
        SetLayout(c.layout);
        ASSERT_FALSE(HasFatalFailure());
        const std::string journal = folder + "/" + c.layout + ".vjl";
        Display* display = server.display;
        std::string problem;
        ASSERT_TRUE(RecordSession(
            server, Config, journal,
            [&](VelmoraProcess& process, Window) {
                ASSERT_TRUE(WaitStatusLines(process, 3));
                for (const std::vector<Step>& step : c.steps) {
                    for (const Step& key : step) {
                        XTestFakeKeyEvent(display, static_cast<KeyCode>(key.code),
                                          key.press ? True : False, 0);
                    }
                    XSync(display, False);
                    ASSERT_TRUE(WaitStatusLines(process, 3)) << "the program stopped running";
                }
            },
            &problem))
            << problem;
        const std::string states = folder + "/" + c.layout + "-states";
        ASSERT_TRUE(ReplayJournal(server, journal, states, "", &problem)) << problem;
        frames = ReadDumpedFrames(states + "/frames.txt");
        ASSERT_FALSE(frames.empty());
        std::set<size_t> checked;
        for (const auto& [digit, expected] : c.states) {
            EXPECT_EQ(StatesOf(digit), expected) << "digit " << digit;
            checked.insert(digit);
        }
        // Nothing else lit: no key stood for another.
        for (const ActionCap& action : Actions) {
            if (checked.count(action.digit) == 0) {
                EXPECT_EQ(StatesOf(action.digit), "0") << action.key;
            }
        }

        // The caps in the frames where their action changes and the frames after: each in the
        // colour of its state.
        std::set<uint64_t> probes;
        for (size_t i = 1; i < frames.size(); ++i) {
            for (const ActionCap& action : Actions) {
                if (frames[i].buttons[action.digit] != frames[i - 1].buttons[action.digit]) {
                    probes.insert(frames[i].frame);
                    probes.insert(frames[i].frame + 1);
                }
            }
        }
        ASSERT_LE(probes.size(), 64u);
        std::string list;
        for (const uint64_t frame : probes) {
            list += std::to_string(frame) + " ";
        }
        const std::string pictures = folder + "/" + c.layout + "-pictures";
        ASSERT_TRUE(ReplayJournal(server, journal, pictures, list, &problem)) << problem;
        for (const uint64_t frame : probes) {
            if (frame > frames.size()) {
                continue;
            }
            DumpedPicture picture;
            ASSERT_TRUE(ReadDumpedPicture(DumpedPicturePath(pictures, frame), picture)) << frame;
            const DumpedFrame& state = frames[frame - 1];
            for (const ActionCap& action : Actions) {
                const WindowPoint p = CentrePixel(FindHudRect(rects, "key", action.cap));
                EXPECT_EQ(picture.At(p.column, p.row),
                          ButtonStateColour(state.buttons[action.digit], true))
                    << action.key << " in frame " << frame;
            }
        }
    }
}
} // namespace
