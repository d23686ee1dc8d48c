// The SDL raw-input service under a real X server: keys typed and the mouse moved through the
// X test extension into a window of the window service arrive as keyboard and mouse reports.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "e2e/e2e_harness.h"
#include "platform/raw_input.h"
#include "platform/sdl_gl/sdl_video.h"
#include <X11/extensions/XTest.h>

namespace {
constexpr uint32_t HeaderSize = sizeof(RawInputHeader);
constexpr uint32_t KeyDown = WindowMessageKeyDown;
constexpr uint32_t KeyUp = WindowMessageKeyUp;
constexpr uint32_t SysDown = WindowMessageSysKeyDown;
constexpr uint32_t SysUp = WindowMessageSysKeyUp;

struct KeyReport {
    uint16_t virtualKey;
    uint32_t message;
};
bool operator==(const KeyReport& a, const KeyReport& b) {
    return a.virtualKey == b.virtualKey && a.message == b.message;
}
void PrintTo(const KeyReport& r, std::ostream* out) {
    *out << std::hex << "{0x" << r.virtualKey << ", 0x" << r.message << "}";
}

intptr_t TestWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

class X11RawInput : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(StartXvfb(Server, 800, 600)) << "Xvfb did not start";
        setenv("DISPLAY", DisplayName(Server).c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        ASSERT_TRUE(EnsureSdlVideo()) << SDL_GetError();
        WindowClassDesc windowClass;
        windowClass.name = L"InputTestClass";
        windowClass.procedure = TestWindowProc;
        ASSERT_TRUE(RegisterWindowClass(windowClass));
        WindowDesc desc;
        desc.className = L"InputTestClass";
        desc.title = L"Input test";
        desc.x = 50;
        desc.y = 50;
        desc.width = 320;
        desc.height = 240;
        Window = CreatePlatformWindow(desc);
        ASSERT_NE(Window, nullptr) << SDL_GetError();
        ShowPlatformWindow(Window, ShowCommandNormal);
        const RawInputDevice devices[2] = {
            {RawUsagePageGenericDesktop, RawUsageMouse, RawDeviceNoLegacy, Window},
            {RawUsagePageGenericDesktop, RawUsageKeyboard, 0, Window}};
        ASSERT_TRUE(RegisterRawDevices(devices, 2, sizeof(RawInputDevice)));
        // Without a window manager the window takes the focus by itself once it is mapped.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (SDL_GetKeyboardFocus() != SdlWindowOf(Window) &&
               std::chrono::steady_clock::now() < deadline) {
            Collect();
            SleepMs(10);
        }
        ASSERT_EQ(SDL_GetKeyboardFocus(), SdlWindowOf(Window)) << "the window has no focus";
        Collect();
    }
    static void TearDownTestSuite() {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        StopXvfb(Server);
    }

    // The reports that arrived for our window until quietMs passed without one, or timeoutMs.
    static std::vector<RawInputReport> Collect(int quietMs = 150, int timeoutMs = 5000) {
        std::vector<RawInputReport> reports;
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        for (;;) {
            WindowMessage message;
            while (PeekWindowMessage(&message)) {
                if (message.message != WindowMessageInput) {
                    continue;
                }
                EXPECT_EQ(message.window, Window);
                RawInputReport report;
                uint32_t size = 0;
                ReadRawInputReport(message.lParam, nullptr, &size, HeaderSize);
                EXPECT_EQ(ReadRawInputReport(message.lParam, &report, &size, HeaderSize), size);
                reports.push_back(report);
                last = std::chrono::steady_clock::now();
            }
            const auto now = std::chrono::steady_clock::now();
            if (now - last > std::chrono::milliseconds(quietMs) ||
                now - start > std::chrono::milliseconds(timeoutMs)) {
                return reports;
            }
            SleepMs(5);
        }
    }

    static std::vector<KeyReport> KeyReports(const std::vector<RawInputReport>& reports) {
        std::vector<KeyReport> keys;
        for (const RawInputReport& report : reports) {
            if (report.header.type == RawInputTypeKeyboard) {
                keys.push_back({report.data.keyboard.virtualKey, report.data.keyboard.message});
            }
        }
        return keys;
    }

    // Types a sequence of (key symbol, press) through the X test extension.
    static std::vector<KeyReport> Type(std::initializer_list<std::pair<const char*, bool>> keys) {
        for (const auto& [keysym, press] : keys) {
            SendKey(Server.display, keysym, press);
        }
        return KeyReports(Collect());
    }

    static XvfbServer Server;
    static WindowHandle Window;
};

XvfbServer X11RawInput::Server;
WindowHandle X11RawInput::Window = nullptr;

TEST_F(X11RawInput, WDownAndUp) {
    EXPECT_EQ(Type({{"w", true}, {"w", false}}),
              (std::vector<KeyReport>{{0x57, KeyDown}, {0x57, KeyUp}}));
}

TEST_F(X11RawInput, LeftAndRightShiftAreToldApart) {
    EXPECT_EQ(
        Type({{"Shift_L", true}, {"Shift_L", false}, {"Shift_R", true}, {"Shift_R", false}}),
        (std::vector<KeyReport>{{0xA0, KeyDown}, {0xA0, KeyUp}, {0xA1, KeyDown}, {0xA1, KeyUp}}));
    EXPECT_EQ(
        Type(
            {{"Control_L", true}, {"Control_R", true}, {"Control_R", false}, {"Control_L", false}}),
        (std::vector<KeyReport>{{0xA2, KeyDown}, {0xA3, KeyDown}, {0xA3, KeyUp}, {0xA2, KeyUp}}));
}

TEST_F(X11RawInput, AltWGivesSystemMessages) {
    EXPECT_EQ(
        Type({{"Alt_L", true}, {"w", true}, {"w", false}, {"Alt_L", false}}),
        (std::vector<KeyReport>{{0xA4, SysDown}, {0x57, SysDown}, {0x57, SysUp}, {0xA4, KeyUp}}));
    // Without Alt, plain messages again.
    EXPECT_EQ(Type({{"w", true}, {"w", false}}),
              (std::vector<KeyReport>{{0x57, KeyDown}, {0x57, KeyUp}}));
}

TEST_F(X11RawInput, HeldKeyRepeatsAsKeyDown) {
    SendKey(Server.display, "w", true);
    SleepMs(1500); // longer than the server's repeat delay
    SendKey(Server.display, "w", false);
    const std::vector<KeyReport> keys = KeyReports(Collect());
    ASSERT_GE(keys.size(), 4u) << "the key repeated while held";
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        EXPECT_EQ(keys[i], (KeyReport{0x57, KeyDown})) << i;
    }
    EXPECT_EQ(keys.back(), (KeyReport{0x57, KeyUp}));
}

TEST_F(X11RawInput, OtherKeysOfTheKeyboard) {
    EXPECT_EQ(Type({{"Escape", true},
                    {"Escape", false},
                    {"space", true},
                    {"space", false},
                    {"Up", true},
                    {"Up", false},
                    {"F5", true},
                    {"F5", false},
                    {"KP_Add", true},
                    {"KP_Add", false},
                    {"bracketleft", true},
                    {"bracketleft", false}}),
              (std::vector<KeyReport>{{0x1B, KeyDown},
                                      {0x1B, KeyUp},
                                      {0x20, KeyDown},
                                      {0x20, KeyUp},
                                      {0x26, KeyDown},
                                      {0x26, KeyUp},
                                      {0x74, KeyDown},
                                      {0x74, KeyUp},
                                      {0x6B, KeyDown},
                                      {0x6B, KeyUp},
                                      {0xDB, KeyDown},
                                      {0xDB, KeyUp}}));
}

TEST_F(X11RawInput, RelativeMotionAndButtonsWhileTheCursorIsConfined) {
    const ScreenRect rect{50, 50, 370, 290};
    ClipPlatformCursor(&rect);
    Collect();
    MovePointerBy(Server.display, 100, 50);
    XTestFakeButtonEvent(Server.display, 1, True, 0);
    XTestFakeButtonEvent(Server.display, 1, False, 0);
    TurnWheel(Server.display, 1);
    const std::vector<RawInputReport> reports = Collect();
    ClipPlatformCursor(nullptr);
    int32_t dx = 0;
    int32_t dy = 0;
    std::vector<uint16_t> flags;
    for (const RawInputReport& report : reports) {
        ASSERT_EQ(report.header.type, RawInputTypeMouse);
        dx += report.data.mouse.lastX;
        dy += report.data.mouse.lastY;
        if (report.data.mouse.buttonFlags != 0) {
            flags.push_back(report.data.mouse.buttonFlags);
            if (report.data.mouse.buttonFlags == RawMouseWheel) {
                EXPECT_EQ(report.data.mouse.buttonData, 120);
            }
        }
    }
    EXPECT_EQ(dx, 100);
    EXPECT_EQ(dy, 50);
    EXPECT_EQ(flags,
              (std::vector<uint16_t>{RawMouseLeftButtonDown, RawMouseLeftButtonUp, RawMouseWheel}));
}
} // namespace
