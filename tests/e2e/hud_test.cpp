// The HUD panels of the real program at 1600 x 900: key caps, mouse buttons and the mouse
// readouts follow the keys, buttons and motion of a session driven through the X test
// extension. Each session is recorded, then replayed; every probe looks at a numbered frame
// (read back from the device before it was presented) and at the button states the program
// held in that very frame, so a colour that lasts one frame is seen exactly there. The probes
// stand where tests/data/hud_rects_1600x900.txt puts the caps and buttons.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/hud_colours.h"
#include "e2e/hud_rects.h"
#include "e2e/replay.h"

namespace {
using namespace HudColour;
constexpr int Width = 1600;
constexpr int Height = 900;
constexpr const char* Display1600 =
    "[display]\nWindowWidth=1600\nWindowHeight=900\nVSync=1\n[game]\nDebug=1\n";
// Digits of frames.txt: Enter's and the space bar's own records, and the jump action's.
constexpr size_t EnterKeyDigit = 0;
constexpr size_t SpaceKeyDigit = 5;
constexpr size_t JumpDigit = 15;

class HudEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartXvfb(server, Width, Height));
        folder = MakeWorkDir("", false);
        rects = ReadHudRects(Width, Height);
    }
    void TearDown() override { StopXvfb(server); }

    // Records a session with the given [controls] text, then replays it for the states of
    // its frames.
    void Record(const std::string& controls,
                const std::function<void(VelmoraProcess&, Window)>& script) {
        journal = folder + "/session.vjl";
        std::string problem;
        ASSERT_TRUE(RecordSession(server, Display1600 + controls, journal, script, &problem))
            << problem;
        ASSERT_TRUE(ReplayJournal(server, journal, folder + "/states", "", &problem)) << problem;
        frames = ReadDumpedFrames(folder + "/states/frames.txt");
        ASSERT_FALSE(frames.empty());
    }
    // The frames where a digit changes, and the frame after each: every state it went
    // through, at its first frame and one later.
    std::set<uint64_t> ChangesOf(size_t digit) const {
        std::set<uint64_t> found;
        for (size_t i = 1; i < frames.size(); ++i) {
            if (frames[i].buttons[digit] != frames[i - 1].buttons[digit]) {
                found.insert(frames[i].frame);
                if (i + 1 < frames.size()) {
                    found.insert(frames[i + 1].frame);
                }
            }
        }
        return found;
    }
    // Replays the journal again, saving the pictures of the given frames.
    void Save(const std::set<uint64_t>& which) {
        std::string list;
        for (const uint64_t frame : which) {
            list += std::to_string(frame) + " ";
        }
        std::string problem;
        ASSERT_TRUE(ReplayJournal(server, journal, folder + "/pictures", list, &problem))
            << problem;
        for (const uint64_t frame : which) {
            ASSERT_TRUE(
                ReadDumpedPicture(DumpedPicturePath(folder + "/pictures", frame), pictures[frame]))
                << "frame " << frame;
        }
    }
    unsigned At(uint64_t frame, WindowPoint p) { return pictures[frame].At(p.column, p.row); }
    // The centre of a cap or button of the figures.
    WindowPoint Centre(const char* panel, const std::string& name) const {
        return CentrePixel(FindHudRect(rects, panel, name));
    }
    std::string StatesOf(size_t digit) const { return ButtonStatesOf(frames, digit); }
    // Drives the window: acts, then lets the program write a few status lines.
    static void Then(VelmoraProcess& process, const std::function<void()>& act) {
        act();
        ASSERT_TRUE(WaitStatusLines(process, 3)) << "the program stopped running";
    }

    XvfbServer server;
    std::string folder;
    std::string journal;
    std::vector<HudRect> rects;
    std::vector<DumpedFrame> frames;
    std::map<uint64_t, DumpedPicture> pictures;
};

TEST_F(HudEndToEnd, DefaultBindingsShowSevenWhiteCapsAndTheRestGrey) {
    // A frame of the kept scene session, with nothing pressed.
    journal = SourceDirectory() + "/tests/data/scene.vjl";
    Save({30});
    frames = ReadDumpedFrames(folder + "/pictures/frames.txt");
    ASSERT_GE(frames.size(), 30u);
    ASSERT_EQ(frames[29].buttons.find_first_not_of('0'), std::string::npos);
    const std::vector<HudRect> keys = PanelRects(rects, "key");
    ASSERT_EQ(keys.size(), 86u);
    int white = 0;
    for (const HudRect& key : keys) {
        EXPECT_EQ(At(30, CentrePixel(key)), key.colour) << "cap " << key.name;
        white += key.colour == White ? 1 : 0;
    }
    EXPECT_EQ(white, 7);
    for (const char* button : {"LeftButton", "MiddleButton", "RightButton"}) {
        EXPECT_EQ(At(30, Centre("mouse", button)), White) << button;
    }
    // No controller: fourteen white buttons, and white knobs centred in grey wells, drawn over
    // them at the same depth, which shows depth testing is off for the controller panel.
    const std::vector<HudRect> buttons = PanelRects(rects, "controller");
    ASSERT_EQ(buttons.size(), 14u);
    for (const HudRect& button : buttons) {
        EXPECT_EQ(At(30, CentrePixel(button)), White) << button.name;
    }
    for (const char* side : {"Left", "Right"}) {
        // The knob's centre, and the well's ring beside the knob on either side.
        const StickRing ring = StickRingOf(rects, side);
        EXPECT_EQ(At(30, Centre("stick", side + std::string("Knob"))), White) << side << " knob";
        EXPECT_EQ(At(30, ring.left), Grey) << side << " well";
        EXPECT_EQ(At(30, ring.right), Grey) << side << " well";
    }
}

TEST_F(HudEndToEnd, CapsButtonsAndReadoutsFollowTheirFrame) {
    Display* display = server.display;
    Record("", [display](VelmoraProcess& process, Window) {
        Then(process, [&] {});
        Then(process, [&] { SendKey(display, "w", true); });
        Then(process, [&] { SendKey(display, "w", false); });
        // The mouse to the side only, then down only, with a tap of Enter in between to find
        // the frames by.
        Then(process, [&] { MovePointerBy(display, 120, 0); });
        Then(process, [&] { SendKey(display, "Return", true); });
        Then(process, [&] { SendKey(display, "Return", false); });
        Then(process, [&] { MovePointerBy(display, 0, 90); });
        Then(process, [&] {
            SendKey(display, "w", true);
            PressPointerButton(display, 1, true);
        });
        Then(process, [&] {
            SendKey(display, "w", false);
            PressPointerButton(display, 1, false);
        });
    });
    ASSERT_FALSE(HasFatalFailure());
    // Up, pressed, held, released, up, twice over; the left button likewise once.
    EXPECT_EQ(StatesOf(ForwardKeyDigit), "012301230");
    EXPECT_EQ(StatesOf(LeftMouseDigit), "01230");

    EXPECT_EQ(StatesOf(EnterKeyDigit), "01230");
    // Frames before the sideways motion (W's first press), between it and the downward one
    // (Enter's press) and after both (the last).
    const uint64_t beforeMotion = *ChangesOf(ForwardKeyDigit).begin();
    const uint64_t sideways = *ChangesOf(EnterKeyDigit).begin();
    const uint64_t both = frames.back().frame;
    std::set<uint64_t> all = ChangesOf(ForwardKeyDigit);
    const std::set<uint64_t> buttonFrames = ChangesOf(LeftMouseDigit);
    all.insert(buttonFrames.begin(), buttonFrames.end());
    all.insert({sideways, both});
    Save(all);
    ASSERT_FALSE(HasFatalFailure());
    const WindowPoint w = Centre("key", "W");
    const WindowPoint left = Centre("mouse", "LeftButton");
    for (const uint64_t frame : all) {
        const DumpedFrame& state = frames[frame - 1];
        EXPECT_EQ(At(frame, w), ButtonStateColour(state.buttons[ForwardKeyDigit], true))
            << "W in frame " << frame << ", state " << state.buttons[ForwardKeyDigit];
        EXPECT_EQ(At(frame, left), ButtonStateColour(state.buttons[LeftMouseDigit], true))
            << "the left button in frame " << frame;
    }

    // The readouts: the X total's text to the left of the mouse picture, the Y total's below
    // it. Each changes with its own axis only.
    const auto text = [&](uint64_t frame, int x, int y) {
        std::vector<unsigned> pixels;
        for (int row = y; row < y + 16; ++row) {
            for (int column = x; column < x + 56; ++column) {
                pixels.push_back(pictures[frame].At(column, row));
            }
        }
        return pixels;
    };
    const auto xText = [&](uint64_t frame) {
        return text(frame, Width / 2 + 260, Height / 2 - 180);
    };
    const auto yText = [&](uint64_t frame) {
        return text(frame, Width / 2 + 320, Height / 2 - 150);
    };
    EXPECT_NE(xText(beforeMotion), xText(sideways)) << "the X readout missed the sideways motion";
    EXPECT_EQ(yText(beforeMotion), yText(sideways)) << "the Y readout took the sideways motion";
    EXPECT_EQ(xText(sideways), xText(both)) << "the X readout took the downward motion";
    EXPECT_NE(yText(sideways), yText(both)) << "the Y readout missed the downward motion";
}

TEST_F(HudEndToEnd, ReboundJumpLightsTheSpaceCapAndTheSpaceBarDoesNot) {
    Display* display = server.display;
    // Jump on the up-arrow key (virtual key 0x26).
    Record("[controls]\nkJump=0x26\n", [display](VelmoraProcess& process, Window) {
        Then(process, [&] { SendKey(display, "Up", true); });
        Then(process, [&] { SendKey(display, "Up", false); });
        Then(process, [&] { SendKey(display, "space", true); });
        Then(process, [&] { SendKey(display, "space", false); });
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(StatesOf(JumpDigit), "01230");
    EXPECT_EQ(StatesOf(SpaceKeyDigit), "01230");
    std::set<uint64_t> all = ChangesOf(JumpDigit);
    const std::set<uint64_t> space = ChangesOf(SpaceKeyDigit);
    all.insert(space.begin(), space.end());
    Save(all);
    ASSERT_FALSE(HasFatalFailure());
    for (const uint64_t frame : all) {
        const DumpedFrame& state = frames[frame - 1];
        EXPECT_EQ(At(frame, Centre("key", "Space")),
                  ButtonStateColour(state.buttons[JumpDigit], true))
            << "frame " << frame << ", jump " << state.buttons[JumpDigit] << ", space bar "
            << state.buttons[SpaceKeyDigit];
        EXPECT_EQ(At(frame, Centre("key", "Up")), Grey) << "the new key's cap stays grey";
    }
}
} // namespace
