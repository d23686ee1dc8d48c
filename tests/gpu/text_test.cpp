// Text drawn by the font wrappers on the backend's device (a GL context on Linux, Direct3D 11
// under Wine), pixels read back. The glyphs differ between the builds (FreeType with the pinned
// Liberation faces on Linux, GDI with the Wine prefix's faces on Windows); where they stand,
// their colour, and what is cut off are the wrappers' own and the same on both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "e2e/test_paths.h"
#include "gpu/test_surface.h"
#include "platform/font_wrapper.h"

#ifndef _WIN32
#include <epoxy/gl.h>
#endif

namespace {
constexpr int Width = 320;
constexpr int Height = 120;
// Liberation Mono's stems at 10 pixels reach 246 of 255; a blurred face (Nimbus Mono PS, at
// most 210) or text drawn translucent stays below.
constexpr int CrispLevel = 240;

struct LitArea {
    int count = 0;     // pixels differing from the background
    int brightest = 0; // the highest level all three channels reach in one pixel
    int partial = 0;   // pixels between background and white
    int nonGrey = 0;   // lit pixels whose channels differ (white text blends to grey only)
    int left = Width;  // bounds of the lit pixels
    int top = Height;
    int right = -1;
    int bottom = -1;
};

// Scans a framebuffer cleared to black.
LitArea FindLit(const std::vector<uint8_t>& pixels) {
    LitArea area;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const uint8_t* p =
                &pixels[(static_cast<size_t>(y) * Width + static_cast<size_t>(x)) * 4];
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                continue;
            }
            ++area.count;
            area.brightest =
                std::max(area.brightest, static_cast<int>(std::min({p[0], p[1], p[2]})));
            area.partial += p[0] < 255 ? 1 : 0;
            area.nonGrey += (p[0] != p[1] || p[1] != p[2]) ? 1 : 0;
            area.left = std::min(area.left, x);
            area.top = std::min(area.top, y);
            area.right = std::max(area.right, x);
            area.bottom = std::max(area.bottom, y);
        }
    }
    return area;
}

class TextTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        PinTestFonts();
        started =
            StartTestSurface(Width, Height) &&
            CreateFontFactory(FontWrapperVersion, &factory) == StatusOk &&
            CreateFontWrapper(factory, TestSurfaceDevice(), L"Courier", &courier) == StatusOk &&
            CreateFontWrapper(factory, TestSurfaceDevice(), L"Arial", &arial) == StatusOk;
    }
    static void TearDownTestSuite() {
        ReleaseFontFactory(factory);
        ReleaseFontWrapper(arial);
        ReleaseFontWrapper(courier);
        StopTestSurface();
    }
    void SetUp() override { ASSERT_TRUE(started) << "no device or no fonts"; }

    // Clears to black, draws one text in white and returns what it lit.
    static LitArea Draw(FontWrapper* font, const wchar_t* text, float x, float y) {
        ClearTestSurface();
        DrawString(font, TestSurfaceContext(), text, 10.0f, x, y, 0xFFFFFFFF, 0);
        return FindLit(ReadTestSurface());
    }

    static bool started;
    static FontFactory* factory;
    static FontWrapper* courier;
    static FontWrapper* arial;
};

bool TextTest::started = false;
FontFactory* TextTest::factory = nullptr;
FontWrapper* TextTest::courier = nullptr;
FontWrapper* TextTest::arial = nullptr;

TEST_F(TextTest, StringStaysInsideItsLayoutBoxInOpaqueWhite) {
    for (FontWrapper* font : {courier, arial}) {
        const LitArea area = Draw(font, L"Velmora -12.500 gjpq", 40.0f, 30.0f);
        ASSERT_GT(area.count, 60);
        // Courier's stems cover nearly whole pixels; Arial's thinner ones rarely do at 10 pixels.
        if (font == courier) {
            EXPECT_GE(area.brightest, CrispLevel) << "covered pixels are opaque white";
        }
        EXPECT_EQ(area.nonGrey, 0) << "white text blends to greys only";
        // Nothing left of or above the top-left corner; a 10-pixel line stays within it.
        EXPECT_GE(area.left, 40);
        EXPECT_GE(area.top, 30);
        EXPECT_LE(area.left, 42);
        EXPECT_LE(area.top, 33);
        EXPECT_LE(area.bottom, 30 + 13) << "descenders stay within the line";
        EXPECT_LT(area.right, 40 + 20 * 8);
    }
}

TEST_F(TextTest, PositionIsMeasuredFromTheTopLeftCorner) {
    const LitArea near = Draw(courier, L"8", 10.0f, 10.0f);
    const LitArea far = Draw(courier, L"8", Width - 60.0f, Height - 40.0f);
    EXPECT_EQ(far.left - near.left, Width - 70);
    EXPECT_EQ(far.top - near.top, Height - 50);
}

// Courier stands for a fixed-pitch face and Arial for a proportional one.
TEST_F(TextTest, CourierIsFixedPitchAndArialProportional) {
    const int courierNarrow = Draw(courier, L"iiiiiiiiii|", 10.0f, 10.0f).right;
    const int courierWide = Draw(courier, L"MMMMMMMMMM|", 10.0f, 10.0f).right;
    const int arialNarrow = Draw(arial, L"iiiiiiiiii|", 10.0f, 10.0f).right;
    const int arialWide = Draw(arial, L"MMMMMMMMMM|", 10.0f, 10.0f).right;
    EXPECT_LE(std::abs(courierWide - courierNarrow), 1);
    EXPECT_GT(arialWide - arialNarrow, 30);
}

#ifndef _WIN32
// The text blends into the frame and leaves the caller's switches as they were: GL's switches,
// read back from the context (Direct3D's states are objects the wrapper binds and puts back,
// with no switches to read).
TEST_F(TextTest, BlendsIntoTheFrameAndKeepsTheCallersStates) {
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    const LitArea area = Draw(courier, L"Velmora -12.500", 20.0f, 20.0f);
    EXPECT_GE(area.brightest, CrispLevel) << "drawn although depth testing and culling were on";
    EXPECT_GT(area.partial, 10) << "edges are blended with the frame";
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_ONE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}
#endif

// Characters without a glyph of their own still show a shape; a text longer than the
// wrapper's storage is cut instead of overrunning it.
// Strings gathered into one draw give the picture they give one by one: two faces, two
// colours, overlapping strings, and more glyphs than one draw holds.
TEST_F(TextTest, StringsOfABatchDrawWhatTheyDrawOneByOne) {
    const std::wstring overlong(300, L'W');
    const auto draw = [&] {
        DrawString(courier, TestSurfaceContext(), L"CPU 42 %", 10.0f, 4.0f, 4.0f, 0xFFFFFFFF, 0);
        DrawString(courier, TestSurfaceContext(), L"overlapping", 10.0f, 9.0f, 7.0f, 0xFF00FF00, 0);
        DrawString(courier, TestSurfaceContext(), L"FPS 60", 10.0f, 4.0f, 20.0f, 0xFF00FF00, 0);
        DrawString(arial, TestSurfaceContext(), L"Arial 1234", 10.0f, 4.0f, 36.0f, 0xFF00FF00, 0);
        DrawString(courier, TestSurfaceContext(), overlong.c_str(), 10.0f, 0.0f, 60.0f, 0xFFFFFFFF,
                   0);
        DrawString(courier, TestSurfaceContext(), L"after", 10.0f, 4.0f, 90.0f, 0xFFFFFFFF, 0);
    };
    ClearTestSurface();
    draw();
    const std::vector<uint8_t> separate = ReadTestSurface();
    ClearTestSurface();
    BeginTextBatch(TestSurfaceContext());
    draw();
    EndTextBatch(TestSurfaceContext());
    const std::vector<uint8_t> batched = ReadTestSurface();

    EXPECT_GT(FindLit(separate).count, 1000);
    size_t differ = 0;
    for (size_t i = 0; i < separate.size() && i < batched.size(); ++i) {
        differ += separate[i] != batched[i] ? 1 : 0;
    }
    EXPECT_EQ(batched.size(), separate.size());
    EXPECT_EQ(differ, 0u) << "bytes where the batch's picture differs";
}

// Faces prepared ahead on a thread of their own draw as the faces a wrapper makes itself.
TEST_F(TextTest, PreparedFacesDrawAsTheWrappersOwn) {
    static constexpr const wchar_t* Families[] = {L"Courier", L"Arial"};
    PrepareFontFaces(Families, 2);
    for (FontWrapper* own : {courier, arial}) {
        const wchar_t* family = own == courier ? L"Courier" : L"Arial";
        SCOPED_TRACE(testing::Message() << (own == courier ? "Courier" : "Arial"));
        FontWrapper* prepared = nullptr;
        ASSERT_EQ(CreateFontWrapper(factory, TestSurfaceDevice(), family, &prepared), StatusOk);
        ClearTestSurface();
        DrawString(own, TestSurfaceContext(), L"Prepared 0123 Wy%", 10.0f, 4.0f, 4.0f, 0xFFFFFFFF,
                   0);
        const std::vector<uint8_t> itsOwn = ReadTestSurface();
        ClearTestSurface();
        DrawString(prepared, TestSurfaceContext(), L"Prepared 0123 Wy%", 10.0f, 4.0f, 4.0f,
                   0xFFFFFFFF, 0);
        const std::vector<uint8_t> ahead = ReadTestSurface();
        ReleaseFontWrapper(prepared);
        EXPECT_GT(FindLit(itsOwn).count, 50);
        EXPECT_TRUE(ahead == itsOwn) << "the prepared face draws otherwise";
    }
}

TEST_F(TextTest, UnknownCharactersAndOverlongTexts) {
    EXPECT_GT(Draw(courier, L"\u4E2D", 10.0f, 10.0f).count, 0);
    const std::wstring longText(2000, L'W');
    const LitArea area = Draw(courier, longText.c_str(), 0.0f, 0.0f);
    EXPECT_EQ(area.right, Width - 1) << "the line runs past the window's edge";
    EXPECT_TRUE(Draw(courier, L"", 10.0f, 10.0f).count == 0);
}
} // namespace
