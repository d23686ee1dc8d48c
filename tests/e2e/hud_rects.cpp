/*
 * Reads the tests' rectangle figures and maps them onto pixels. ReadHudRects skips empty and #
 * lines and turns each other line into a panel, a name, a colour word and four edges, with
 * ParseMilli giving each edge in exact thousandths. The other functions pick rectangles by panel
 * or name, floor points into pixels, and use FirstCentreFrom to find the pixels a rectangle fills.
 */
#include "e2e/hud_rects.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/hud_colours.h"
#include "e2e/test_paths.h"

namespace {
// A decimal with at most three places, in thousandths, exactly.
bool ParseMilli(const std::string& text, long* value) {
    // Example: "12.5" splits into whole "12" and fraction "5", padded to "500", giving 12500. "12"
    // gives 12000, while a sign, ".5" or four decimal places is refused.
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (whole.empty() || fraction.size() > 3 ||
        whole.find_first_not_of("0123456789") != std::string::npos ||
        fraction.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    fraction.resize(3, '0');
    *value = std::stol(whole) * 1000 + std::stol(fraction);
    return true;
}

// The first pixel whose centre lies at or after an edge.
int FirstCentreFrom(long edge) {
    // Starts at or below the answer and steps up until a pixel centre reaches the edge, so a
    // centre exactly on the edge counts: 10500 gives 10, and 10501 gives 11.
    int pixel = static_cast<int>(edge / 1000) - 1;
    while (pixel * 1000L + 500 < edge) {
        ++pixel;
    }
    return pixel;
}

// Floor division by 1000, for the pixel of a coordinate.
int PixelOf(long milli) {
    // Plain division truncates toward zero; here -1 gives pixel -1, and 1500 gives 1.
    return static_cast<int>(milli >= 0 ? milli / 1000 : -((-milli + 999) / 1000));
}
} // namespace

std::vector<HudRect> ReadHudRects(int width, int height) {
    const std::string path = SourceDirectory() + "/tests/data/hud_rects_" + std::to_string(width) +
                             "x" + std::to_string(height) + ".txt";
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << "no figures " << path;
    std::vector<HudRect> rects;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        HudRect r;
        std::string colour;
        std::string edges[4];
        fields >> r.panel >> r.name >> colour >> edges[0] >> edges[1] >> edges[2] >> edges[3];
        // A short line, another colour word or a bad edge fails the test, yet the rectangle is
        // still kept, coloured white.
        const bool good = !fields.fail() && (colour == "grey" || colour == "white") &&
                          ParseMilli(edges[0], &r.left) && ParseMilli(edges[1], &r.right) &&
                          ParseMilli(edges[2], &r.top) && ParseMilli(edges[3], &r.bottom);
        EXPECT_TRUE(good) << path << ": " << line;
        r.colour = colour == "grey" ? HudColour::Grey : HudColour::White;
        rects.push_back(r);
    }
    return rects;
}

std::vector<HudRect> PanelRects(const std::vector<HudRect>& rects, const std::string& panel) {
    std::vector<HudRect> found;
    for (const HudRect& r : rects) {
        if (r.panel == panel) {
            found.push_back(r);
        }
    }
    return found;
}

HudRect FindHudRect(const std::vector<HudRect>& rects, const std::string& panel,
                    const std::string& name) {
    for (const HudRect& r : rects) {
        if (r.panel == panel && r.name == name) {
            return r;
        }
    }
    ADD_FAILURE() << "no " << panel << " " << name << " in the figures";
    return HudRect{};
}

WindowPoint PixelAt(long x, long y) {
    return WindowPoint{PixelOf(x), PixelOf(y)};
}

WindowPoint CentrePixel(const HudRect& r) {
    // The halved sums are floored by PixelAt: edges 10000 and 12000 give 11000, which is pixel 11.
    return PixelAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

StickRing StickRingOf(const std::vector<HudRect>& rects, const std::string& side) {
    const HudRect well = FindHudRect(rects, "stick", side + "Well");
    const HudRect knob = FindHudRect(rects, "stick", side + "Knob");
    const long row = (knob.top + knob.bottom) / 2;
    return StickRing{PixelAt((well.left + knob.left) / 2, row),
                     PixelAt((well.right + knob.right) / 2, row),
                     PixelAt((knob.left + knob.right) / 2, (well.top + knob.top) / 2)};
}

// Both ends follow the same rule, so an edge on a centre takes in that pixel on the left or top
// and leaves it out on the right or bottom: left 10500 and right 12500 fill columns 10 and 11.
PixelSpan FilledPixels(const HudRect& r) {
    return {FirstCentreFrom(r.left), FirstCentreFrom(r.right), FirstCentreFrom(r.top),
            FirstCentreFrom(r.bottom)};
}
