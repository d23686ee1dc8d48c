/*
 * Checks how a failure code and status become the text of an error box, how platform status texts
 * are trimmed or replaced, and what ReportFailure does. ReportFailure stores the status and, when
 * the status fails, writes an ERROR line to the debug console and shows one box owned by the main
 * window. The console and message-box fakes record what was written and shown. FakeStatus supplies
 * the platform text for each status, and tests that fill it clear it afterwards so that later
 * tests see no platform text.
 */
#include <gtest/gtest.h>

#include <cwchar>

#include "services/app_state.h"
#include "services/debug_console.h"
#include "services/failure_report.h"
#include "services/settings.h"
#include "unit/fakes/fakes.h"

namespace {
// Formats into a fixed buffer of FailureTextCapacity wide characters; the returned string stops at
// the first null, so an empty box comes back as "".
std::wstring Formatted(int32_t code, Status status, const std::wstring& statusText) {
    wchar_t box[FailureTextCapacity];
    FormatFailureText(code, status, statusText, box);
    return box;
}

TEST(FailureText, StageCodesStandAsTheyAre) {
    const wchar_t* expected[] = {
        L"Hardware enumeration failed! Program will now terminate.",
        L"DirectX11 initialization failed! Program will now terminate.",
        L"HID objects registration failed! Program will now terminate.",
        L"Shaders initialization failed! Program will now terminate.",
        L"Fonts initialization failed! Program will now terminate.",
        L"Graphics initialization failed! Program will now terminate.",
        L"Physics initialization failed! Program will now terminate.",
    };
    for (int32_t code = 0; code <= 6; ++code) {
        // The status text is passed with a "%s" in it to show that stage codes neither insert it
        // nor treat it as a format.
        EXPECT_EQ(Formatted(code, StatusFail, L"ignored %s"), expected[code]) << code;
    }
}

TEST(FailureText, DetailedCodesTakeTheStatusTextAndHex) {
    struct Case {
        int32_t code;
        Status status;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {FailureSwapChain, StatusFromBits(0x887A0001u),
         L"Unable to create swapchain.\nError code: T (0x887A0001)"},
        {FailureShaderCompile, StatusFileNotFound,
         L"Unable to compile shader from file.\nError code: T (0x80070002)"},
        {FailureFactory, StatusFromBits(0x80000001u),
         L"Unable to create DirectX graphics interface factory.\nError code: T (0x80000001)"},
        {FailureIndexBuffer, StatusFromBits(0xFFFFFFFFu),
         L"Unable to create index buffer.\nError code: T (0xFFFFFFFF)"},
        {FailureFontWrapper, StatusFromBits(0x8000000Au),
         L"Unable to create font wrapper.\nError code: T (0x8000000A)"},
    };
    for (const Case& c : cases) {
        // Each text is a fixed sentence, the status text, then the status bits as eight uppercase
        // hex digits; for example, StatusFileNotFound prints as 0x80070002.
        EXPECT_EQ(Formatted(c.code, c.status, L"T"), c.expected) << c.code;
    }
}

TEST(FailureText, UnknownCodeLeavesTheBoxEmpty) {
    // Codes with no text of their own, including negative ones, leave the buffer empty rather than
    // holding a generic message.
    for (int32_t code : {7, 15, 23, 40, 51, 66, 83, -1}) {
        EXPECT_EQ(Formatted(code, StatusFail, L"T"), L"") << code;
    }
}

TEST(FailureText, LongTextIsCutTo511Characters) {
    const std::wstring longText(700, L'x');
    // The 40-character prefix plus 700 characters overflows the box, so the cut falls inside the
    // status text and the last character kept is still an 'x'.
    const std::wstring box = Formatted(FailureSwapChain, StatusFail, longText);
    ASSERT_EQ(box.size(), 511u);
    EXPECT_EQ(box.substr(0, 40), L"Unable to create swapchain.\nError code: ");
    EXPECT_EQ(box.back(), L'x');
}

TEST(StatusTextTest, PlatformTextsLoseTheirTrailingLineBreak) {
    struct Case {
        std::wstring platform;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"Bad thing.\r\n", L"Bad thing."},
        {L"Bad thing.\n", L"Bad thing."},
        {L"Bad thing.\r", L"Bad thing.\r"},
        {L"\n", L"\n"}, // a single line feed is not shortened
        {L"\r\n", L""}, // longer than one character: both go
        {L"No break", L"No break"},
    };
    const Status status = StatusFromBits(0x80070005u);
    // Only a trailing "\r\n" or "\n" is removed, and only from texts longer than one character; a
    // lone "\r" is kept.
    for (const Case& c : cases) {
        FakeStatus.texts[status] = c.platform;
        EXPECT_EQ(StatusText(status), c.expected);
    }
    FakeStatus.texts.clear();
}

TEST(StatusTextTest, GenericTextsWithoutAPlatformText) {
    struct Case {
        uint32_t status;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0x80040201u, L"IDispatch error #1"},       {0x80040200u, L"Unknown error 0x80040200"},
        {0x8004FFFFu, L"IDispatch error #65023"},   {0x80050000u, L"Unknown error 0x80050000"},
        {0x887A0001u, L"Unknown error 0x887A0001"}, {0x00000001u, L"Unknown error 0x1"},
    };
    // With no platform text, 0x80040201 through 0x8004FFFF give "IDispatch error #n" with n = code
    // - 0x80040200 (0xFFFF - 0x0200 = 65023). Any other code gives its hex value without leading
    // zeros.
    for (const Case& c : cases) {
        EXPECT_EQ(StatusText(StatusFromBits(c.status)), c.expected) << std::hex << c.status;
    }
}

class ReportFailureTest : public ::testing::Test {
  protected:
    // Debug is on and the console is opened so that LogError writes. MainWindow is set to a
    // non-null value so that the box owner can be checked.
    void SetUp() override {
        Settings.Debug = true;
        OpenDebugConsole();
        FakeConsole.written.clear();
        FakeMessageBox.shown.clear();
        MainWindow = reinterpret_cast<WindowHandle>(0x1234);
    }
    void TearDown() override {
        Settings.Debug = false;
        MainWindow = nullptr;
    }
};

TEST_F(ReportFailureTest, SuccessPassesSilentlyAndIsStored) {
    // Non-negative statuses count as success: each is stored in place, true is returned, and
    // nothing is written or shown.
    for (Status status : {0, 1, 0x7FFFFFFF}) {
        Status place = StatusFail;
        EXPECT_TRUE(ReportFailure(place, FailureSwapChain, status));
        EXPECT_EQ(place, status);
    }
    EXPECT_TRUE(FakeConsole.written.empty());
    EXPECT_TRUE(FakeMessageBox.shown.empty());
}

TEST_F(ReportFailureTest, FailureLogsAndShowsOneOwnedErrorBox) {
    FakeStatus.texts[StatusFail] = L"Unspecified error\r\n";
    Status place = 0;
    EXPECT_FALSE(ReportFailure(place, FailureDepthState, StatusFail));
    EXPECT_EQ(place, StatusFail);
    // -2147467259 is 0x80004005 read as a signed 32-bit number, and the box uses the platform text
    // without its "\r\n".
    EXPECT_EQ(FakeConsole.written, L"ERROR: -2147467259\n");
    ASSERT_EQ(FakeMessageBox.shown.size(), 1u);
    EXPECT_EQ(FakeMessageBox.shown[0].owner, MainWindow);
    EXPECT_EQ(FakeMessageBox.shown[0].caption, L"Error");
    EXPECT_EQ(FakeMessageBox.shown[0].text,
              L"Unable to create depth stencil state.\nError code: Unspecified error (0x80004005)");
    FakeStatus.texts.clear();
}

TEST_F(ReportFailureTest, StageFailureShowsOnlyTheStageText) {
    Status place = 0;
    EXPECT_FALSE(ReportFailure(place, FailurePhysicsStage, StatusFromBits(0x80070002u)));
    ASSERT_EQ(FakeMessageBox.shown.size(), 1u);
    EXPECT_EQ(FakeMessageBox.shown[0].text,
              L"Physics initialization failed! Program will now terminate.");
    // The box ignores the status for a stage code, but the console still logs the status in
    // decimal.
    EXPECT_EQ(FakeConsole.written, L"ERROR: -2147024894\n");
}
} // namespace
