// The HUD panels of the real program at 1600 x 900, found in frames it dumped, against figures
// written out on their own: tests/data/hud_rects_1600x900.txt, made by make_hud_rects.py from
// the panels' layout figures (never from the tables the program draws with). Every key cap,
// the mouse's four parts and the controller's fourteen button quads must fill exactly the
// pixels the figures give them, with no pixel of their colour just outside, and each
// controller button must light its own quad.
//
// Which pixels a rectangle fills (what the device does): those whose centre (column + 0.5,
// row + 0.5, rows counted from the top) lies inside. A centre exactly on an edge is inside for
// the left and the top edge and outside for the right and the bottom edge, so that two
// rectangles sharing an edge never share a pixel (Direct3D's top-left rule, which both builds
// follow). Many edges fall on centres (the sides of the caps of both letter rows, the bottoms
// of the mouse body and the bumpers), so the rule decides them; the figures are compared
// exactly, in thousandths of a pixel.
//
// The frames come from a replay of the kept tour journal, run in a 1600 x 900 window and cut
// after its first frames, during which no key or button is pressed; one controller report is
// added at the start of each frame from FirstPressFrame on, each pressing one button alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/hud_colours.h"
#include "e2e/hud_rects.h"
#include "e2e/journal_splice.h"
#include "e2e/replay.h"
#include "services/journal_reader.h"

namespace {
using namespace HudColour;
constexpr int Width = 1600;
constexpr int Height = 900;
constexpr uint64_t LayoutFrame = 20;
constexpr uint64_t FirstPressFrame = 21;
const char* const Config = "[display]\nWindowWidth=1600\nWindowHeight=900\n";

std::string Hex(unsigned colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%06x", colour);
    return text;
}

// Compares a picture with the rectangles drawn in order in the given colours (a later one
// covers an earlier one). For each rectangle: every pixel it shows must have its colour, and
// no pixel just outside its edges that no rectangle covers may have it. One line per fault.
std::vector<std::string> LayoutFaults(const DumpedPicture& picture,
                                      const std::vector<HudRect>& rects,
                                      const std::vector<unsigned>& colours) {
    std::vector<int> owner(static_cast<size_t>(Width) * Height, -1);
    for (size_t i = 0; i < rects.size(); ++i) {
        const PixelSpan s = FilledPixels(rects[i]);
        for (int y = std::max(s.top, 0); y < std::min(s.bottom, Height); ++y) {
            for (int x = std::max(s.left, 0); x < std::min(s.right, Width); ++x) {
                owner[static_cast<size_t>(y) * Width + x] = static_cast<int>(i);
            }
        }
    }
    std::vector<std::string> faults;
    for (size_t i = 0; i < rects.size(); ++i) {
        const HudRect& r = rects[i];
        const PixelSpan s = FilledPixels(r);
        const std::string who = r.panel + " " + r.name + " (" + Hex(colours[i]) + "): ";
        int wrong = 0;
        int shown = 0;
        std::string first;
        for (int y = s.top; y < s.bottom; ++y) {
            for (int x = s.left; x < s.right; ++x) {
                if (owner[static_cast<size_t>(y) * Width + x] != static_cast<int>(i)) {
                    continue;
                }
                ++shown;
                const unsigned seen = picture.At(x, y);
                if (seen != colours[i] && wrong++ == 0) {
                    first = " (first at " + std::to_string(x) + ", " + std::to_string(y) + ": " +
                            Hex(seen) + ")";
                }
            }
        }
        if (wrong > 0) {
            faults.push_back(who + std::to_string(wrong) + " of its " + std::to_string(shown) +
                             " pixels in columns " + std::to_string(s.left) + "-" +
                             std::to_string(s.right - 1) + ", rows " + std::to_string(s.top) + "-" +
                             std::to_string(s.bottom - 1) + " have another colour" + first);
        }
        // The lines of pixels just outside the four edges.
        const struct {
            const char* edge;
            int x0, y0, dx, dy, count;
        } outside[] = {
            {"left", s.left - 1, s.top, 0, 1, s.bottom - s.top},
            {"right", s.right, s.top, 0, 1, s.bottom - s.top},
            {"top", s.left, s.top - 1, 1, 0, s.right - s.left},
            {"bottom", s.left, s.bottom, 1, 0, s.right - s.left},
        };
        for (const auto& o : outside) {
            int spilled = 0;
            for (int k = 0; k < o.count; ++k) {
                const int x = o.x0 + k * o.dx;
                const int y = o.y0 + k * o.dy;
                if (owner[static_cast<size_t>(y) * Width + x] < 0 &&
                    picture.At(x, y) == colours[i]) {
                    ++spilled;
                }
            }
            if (spilled > 0) {
                faults.push_back(who + std::to_string(spilled) + " pixels beyond its " + o.edge +
                                 " edge have its colour");
            }
        }
    }
    return faults;
}

// The controller's buttons (their bits in the button word, or a trigger), one a frame from
// FirstPressFrame on, each with the quad it lights.
struct ButtonCase {
    const char* quad;
    uint16_t buttons;
    uint8_t leftTrigger;
    uint8_t rightTrigger;
};
constexpr ButtonCase ButtonCases[] = {
    {"Back", 0x0020, 0, 0},       {"Start", 0x0010, 0, 0},       {"DPadLeft", 0x0004, 0, 0},
    {"DPadRight", 0x0008, 0, 0},  {"DPadDown", 0x0002, 0, 0},    {"DPadUp", 0x0001, 0, 0},
    {"X", 0x4000, 0, 0},          {"B", 0x2000, 0, 0},           {"A", 0x1000, 0, 0},
    {"Y", 0x8000, 0, 0},          {"LeftTrigger", 0, 255, 0},    {"RightTrigger", 0, 0, 255},
    {"LeftBumper", 0x0100, 0, 0}, {"RightBumper", 0x0200, 0, 0},
};
constexpr uint64_t CaseCount = std::size(ButtonCases);

// The one replay both tests look at: its dump folder, or empty after a failure (reported).
const std::string& ReplayedFrames() {
    static std::string folder;
    static bool done = false;
    if (done) {
        return folder;
    }
    done = true;
    std::vector<uint8_t> tour;
    EXPECT_EQ(ReadJournalFile((SourceDirectory() + "/tests/data/tour.vjl").c_str(), tour),
              JournalProblem::NoProblem);
    std::vector<ControllerReport> reports;
    for (uint64_t i = 0; i < CaseCount; ++i) {
        const ButtonCase& c = ButtonCases[i];
        reports.push_back({FirstPressFrame + i, c.buttons, c.leftTrigger, c.rightTrigger});
    }
    const std::vector<uint8_t> edited =
        EditedJournal(tour, Config, Width, Height, reports, FirstPressFrame + CaseCount - 1);
    if (edited.empty()) {
        ADD_FAILURE() << "the tour journal cannot be edited";
        return folder;
    }
    const std::string dir = MakeWorkDir("", false);
    const std::string journal = dir + "/hud.vjl";
    std::ofstream(journal, std::ios::binary)
        .write(reinterpret_cast<const char*>(edited.data()),
               static_cast<std::streamsize>(edited.size()));
    std::string frames = std::to_string(LayoutFrame);
    for (uint64_t i = 0; i < CaseCount; ++i) {
        frames += " " + std::to_string(FirstPressFrame + i);
    }

    XvfbServer server;
    if (!StartXvfb(server, Width, Height)) {
        ADD_FAILURE() << "no X server";
        return folder;
    }
    std::string problem;
    const bool replayed = ReplayJournal(server, journal, dir + "/dump", frames, &problem);
    StopXvfb(server);
    if (!replayed) {
        ADD_FAILURE() << problem;
        return folder;
    }
    folder = dir + "/dump";
    return folder;
}

DumpedPicture Frame(uint64_t number) {
    DumpedPicture picture;
    const std::string path = ReplayedFrames() + "/frame-" + std::to_string(number) + ".png";
    EXPECT_TRUE(ReadDumpedPicture(path, picture)) << path;
    EXPECT_EQ(picture.width, static_cast<uint32_t>(Width));
    EXPECT_EQ(picture.height, static_cast<uint32_t>(Height));
    return picture;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The figures' rectangles: the caps, the mouse's parts and the controller's button quads, in
// drawing order (the sticks' discs left out).
std::vector<HudRect> ReadRects() {
    std::vector<HudRect> rects;
    for (const HudRect& r : ReadHudRects(Width, Height)) {
        if (r.panel != "stick") {
            rects.push_back(r);
        }
    }
    return rects;
}

TEST(HudLayoutEndToEnd, EveryCapMouseAndControllerQuadFillsExactlyItsFigures) {
    const std::vector<HudRect> rects = ReadRects();
    ASSERT_EQ(rects.size(), 86u + 4u + 14u);
    ASSERT_FALSE(ReplayedFrames().empty());
    // Nothing pressed: grey caps but for the seven action caps, white mouse buttons over a
    // grey body, white controller buttons.
    const std::vector<DumpedFrame> frames = ReadDumpedFrames(ReplayedFrames() + "/frames.txt");
    ASSERT_GE(frames.size(), LayoutFrame);
    const std::string& states = frames[LayoutFrame - 1].buttons;
    EXPECT_EQ(states.find_first_not_of('0'), std::string::npos) << states;
    const DumpedPicture picture = Frame(LayoutFrame);
    ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(Width) * Height);
    std::vector<unsigned> colours;
    for (const HudRect& r : rects) {
        colours.push_back(r.colour);
    }
    const std::vector<std::string> faults = LayoutFaults(picture, rects, colours);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

TEST(HudLayoutEndToEnd, EachControllerButtonLightsItsOwnQuad) {
    const std::vector<HudRect> quads = PanelRects(ReadHudRects(Width, Height), "controller");
    ASSERT_EQ(quads.size(), CaseCount);
    ASSERT_FALSE(ReplayedFrames().empty());
    // The session's own keys and buttons stay up in these frames: only the controller acts.
    const std::vector<DumpedFrame> frames = ReadDumpedFrames(ReplayedFrames() + "/frames.txt");
    ASSERT_GE(frames.size(), FirstPressFrame + CaseCount - 1);
    for (uint64_t f = FirstPressFrame; f < FirstPressFrame + CaseCount; ++f) {
        EXPECT_EQ(frames[f - 1].buttons.substr(0, 20), std::string(20, '0')) << "frame " << f;
    }
    auto index = [&](const char* name) {
        for (size_t i = 0; i < quads.size(); ++i) {
            if (quads[i].name == name) {
                return i;
            }
        }
        ADD_FAILURE() << "no quad " << name;
        return size_t{0};
    };
    for (uint64_t i = 0; i < CaseCount; ++i) {
        SCOPED_TRACE(std::string("frame ") + std::to_string(FirstPressFrame + i) + ", " +
                     ButtonCases[i].quad + " pressed");
        const DumpedPicture picture = Frame(FirstPressFrame + i);
        ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(Width) * Height);
        // The button pressed in this frame is green, the one let go in it red, the rest white.
        std::vector<unsigned> colours(quads.size(), White);
        colours[index(ButtonCases[i].quad)] = Green;
        if (i > 0) {
            colours[index(ButtonCases[i - 1].quad)] = Red;
        }
        const std::vector<std::string> faults = LayoutFaults(picture, quads, colours);
        EXPECT_TRUE(faults.empty()) << Joined(faults);
    }
}
} // namespace
