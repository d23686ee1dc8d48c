// The SDL raw-input service under a real X server: keys typed and the mouse moved through the
// X test extension into a window of the window service arrive as keyboard and mouse reports.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "platform/raw_input.h"
#include "platform/raw_input_window.h"
#include "platform/sdl_gl/sdl_video.h"
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
constexpr uint32_t HeaderSize = sizeof(RawInputHeader);

class X11RawInput : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(StartXvfb(Server, 800, 600)) << "Xvfb did not start";
        setenv("DISPLAY", DisplayName(Server).c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        ASSERT_TRUE(EnsureSdlVideo()) << SDL_GetError();
        Window = OpenRawInputWindow();
        ASSERT_NE(Window, nullptr) << SDL_GetError();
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
    // A test that changed the layout leaves the US layout behind.
    void TearDown() override {
        if (LayoutChanged) {
            SetLayout("us");
            LayoutChanged = false;
        }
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

    // Presses or releases keys by their X key codes, the keyboard's positions whatever the
    // layout (the server's evdev numbering: Q is 24, M is 58, right Alt 108).
    static std::vector<KeyReport> TypeCodes(std::initializer_list<std::pair<int, bool>> keys) {
        for (const auto& [code, press] : keys) {
            XTestFakeKeyEvent(Server.display, static_cast<KeyCode>(code), press ? True : False, 0);
            XSync(Server.display, False);
        }
        return KeyReports(Collect());
    }

    // Sets the server's keyboard layout; it holds while the test's own connection is open.
    static void SetLayout(const char* layout, const char* variant = "") {
        const std::string command = "setxkbmap -display " + DisplayName(Server) + " -layout " +
                                    layout + (*variant != 0 ? " -variant " : "") + variant;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        LayoutChanged = true;
        XSync(Server.display, False);
        Collect();
    }

    // Turns Num Lock on or off with its key, as a user does.
    static void SetNumLock(bool on) {
        const unsigned mask = XkbKeysymToModifiers(Server.display, XK_Num_Lock);
        XkbStateRec state;
        XkbGetState(Server.display, XkbUseCoreKbd, &state);
        if (((state.locked_mods & mask) != 0) != on) {
            TypeCodes({{NumLockKey, true}, {NumLockKey, false}});
        }
    }

    static constexpr int NumLockKey = 77;

    static XvfbServer Server;
    static WindowHandle Window;
    static bool LayoutChanged;
};

XvfbServer X11RawInput::Server;
bool X11RawInput::LayoutChanged = false;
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

// Twenty rounds of 500 motions, a left click, a wheel notch and a tap of W, sent before the
// window service pumps: far more events wait than the backlog it thins. Every button, notch and
// key arrives in its order, and the motion whole. Each press of W comes 3 ms after the one
// before in the server's time, so SDL does not take it for auto-repeat.
TEST_F(X11RawInput, ABurstBeyondTheBacklogKeepsEveryButtonNotchAndKeyAndAllItsMotion) {
    const ScreenRect rect{50, 50, 370, 290};
    ClipPlatformCursor(&rect);
    Collect();
    const KeyCode w = XKeysymToKeycode(Server.display, XStringToKeysym("w"));
    std::vector<uint16_t> expectedFlags;
    std::vector<KeyReport> expectedKeys;
    int32_t sentX = 0;
    int32_t sentY = 0;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 500; ++i) {
            const int dx = 1 + i % 2;
            const int dy = i % 2 == 0 ? 2 : -1;
            XTestFakeRelativeMotionEvent(Server.display, dx, dy, 0);
            sentX += dx;
            sentY += dy;
        }
        XTestFakeButtonEvent(Server.display, 1, True, 0);
        XTestFakeButtonEvent(Server.display, 1, False, 0);
        XTestFakeButtonEvent(Server.display, 4, True, 0);
        XTestFakeButtonEvent(Server.display, 4, False, 0);
        XTestFakeKeyEvent(Server.display, w, True, 3);
        XTestFakeKeyEvent(Server.display, w, False, 0);
        expectedFlags.insert(expectedFlags.end(),
                             {RawMouseLeftButtonDown, RawMouseLeftButtonUp, RawMouseWheel});
        expectedKeys.insert(expectedKeys.end(), {{0x57, KeyDown}, {0x57, KeyUp}});
    }
    XSync(Server.display, False);
    const std::vector<RawInputReport> reports = Collect();
    ClipPlatformCursor(nullptr);
    int32_t x = 0;
    int32_t y = 0;
    std::vector<uint16_t> flags;
    for (const RawInputReport& report : reports) {
        if (report.header.type == RawInputTypeMouse) {
            x += report.data.mouse.lastX;
            y += report.data.mouse.lastY;
            if (report.data.mouse.buttonFlags != 0) {
                flags.push_back(report.data.mouse.buttonFlags);
            }
        }
    }
    EXPECT_EQ(x, sentX);
    EXPECT_EQ(y, sentY);
    EXPECT_EQ(flags, expectedFlags);
    EXPECT_EQ(KeyReports(reports), expectedKeys);
}

// ---- Modifiers: a key message is a system message only while Alt is down and Ctrl is not ----

constexpr int KeyE = 26;
constexpr int KeyW = 25;
constexpr int KeyQ = 24;
constexpr int LeftShift = 50;
constexpr int LeftCtrl = 37;
constexpr int LeftAlt = 64;
constexpr int RightAlt = 108;

TEST_F(X11RawInput, KeyReleasedUnderCtrlAltIsAPlainKeyUpInEitherReleaseOrder) {
    EXPECT_EQ(TypeCodes({{KeyW, true},
                         {LeftCtrl, true},
                         {LeftAlt, true},
                         {KeyW, false},
                         {LeftAlt, false},
                         {LeftCtrl, false}}),
              (std::vector<KeyReport>{{0x57, KeyDown},
                                      {0xA2, KeyDown},
                                      {0xA4, KeyDown},
                                      {0x57, KeyUp},
                                      {0xA4, KeyUp},
                                      {0xA2, KeyUp}}));
    // Ctrl let go first: its own key-up is not a system message, so nothing stays down.
    EXPECT_EQ(TypeCodes({{KeyW, true},
                         {LeftCtrl, true},
                         {LeftAlt, true},
                         {KeyW, false},
                         {LeftCtrl, false},
                         {LeftAlt, false}}),
              (std::vector<KeyReport>{{0x57, KeyDown},
                                      {0xA2, KeyDown},
                                      {0xA4, KeyDown},
                                      {0x57, KeyUp},
                                      {0xA2, KeyUp},
                                      {0xA4, KeyUp}}));
}

TEST_F(X11RawInput, AltGrArrivesAsLeftCtrlPlusRightAlt) {
    // The key where US has Q types Q on the German layout, A on the French one.
    for (const auto& [layout, keyQ] :
         {std::pair{"de", uint16_t{0x51}}, std::pair{"fr", uint16_t{0x41}}}) {
        SetLayout(layout);
        // E is E on both layouts; AltGr+Q types '@' on the German one.
        EXPECT_EQ(TypeCodes({{KeyE, true},
                             {RightAlt, true},
                             {KeyE, false},
                             {KeyQ, true},
                             {KeyQ, false},
                             {RightAlt, false}}),
                  (std::vector<KeyReport>{{0x45, KeyDown},
                                          {0xA2, KeyDown},
                                          {0xA5, KeyDown},
                                          {0x45, KeyUp},
                                          {keyQ, KeyDown},
                                          {keyQ, KeyUp},
                                          {0xA5, KeyUp},
                                          {0xA2, KeyUp}}))
            << layout;
    }
    // On the US layout right Alt is an Alt key: a key released under it alone is a system
    // message, as on Windows.
    SetLayout("us");
    EXPECT_EQ(
        TypeCodes({{KeyE, true}, {RightAlt, true}, {KeyE, false}, {RightAlt, false}}),
        (std::vector<KeyReport>{{0x45, KeyDown}, {0xA5, SysDown}, {0x45, SysUp}, {0xA5, KeyUp}}));
}

// ---- Key codes by layout ----

// The X key codes of the main block: digit row, three letter rows and the ISO key.
const std::vector<int>& MainBlockKeys() {
    static const std::vector<int> keys = [] {
        std::vector<int> codes;
        for (int code = 10; code <= 21; ++code) { // 1 .. 0, minus, equals
            codes.push_back(code);
        }
        for (int code = 24; code <= 35; ++code) { // Q .. P, brackets
            codes.push_back(code);
        }
        for (int code = 38; code <= 49; ++code) { // A .. L, semicolon, apostrophe, grave
            codes.push_back(code);
        }
        for (int code = 51; code <= 61; ++code) { // backslash, Z .. M, comma, period, slash
            codes.push_back(code);
        }
        codes.push_back(94); // the ISO key beside left Shift
        return codes;
    }();
    return keys;
}

struct LayoutCase {
    const char* layout;
    const char* variant;
    std::map<int, uint16_t> codes; // X key code -> virtual key
};

TEST_F(X11RawInput, KeysGetTheCodesOfTheirSymbolsAndNoTwoKeysShareOne) {
    const std::vector<LayoutCase> cases = {
        {"us", "", {{24, 0x51}, {25, 0x57}, {47, 0xBA}, {58, 0x4D}, {59, 0xBC}, {60, 0xBE}}},
        // AZERTY: the key where US has M types ',' and the M is beside L.
        {"fr",
         "",
         {{24, 0x41}, {25, 0x5A}, {38, 0x51}, {47, 0x4D}, {52, 0x57}, {58, 0xBC}, {10, 0x31}}},
        // Dvorak: punctuation on the letter keys Q, W, E and Z, letters on punctuation keys.
        {"us",
         "dvorak",
         {{24, 0xDE},
          {25, 0xBC},
          {26, 0xBE},
          {52, 0xBA},
          {59, 0x57},
          {60, 0x56},
          {47, 0x53},
          {34, 0xBF},
          {48, 0xBD}}},
        // QWERTZ: Y and Z change places, '+' and '-' have their own codes.
        {"de", "", {{29, 0x5A}, {52, 0x59}, {35, 0xBB}, {61, 0xBD}, {59, 0xBC}}},
        // Russian keeps the US codes by position.
        {"ru", "", {{24, 0x51}, {58, 0x4D}, {59, 0xBC}, {60, 0xBE}, {61, 0xBF}, {47, 0xBA}}},
    };
    for (const LayoutCase& c : cases) {
        SetLayout(c.layout, c.variant);
        const std::string name = std::string(c.layout) + " " + c.variant;
        // Every key of the block pressed and released in turn.
        for (int code : MainBlockKeys()) {
            XTestFakeKeyEvent(Server.display, static_cast<KeyCode>(code), True, 0);
            XTestFakeKeyEvent(Server.display, static_cast<KeyCode>(code), False, 0);
        }
        XSync(Server.display, False);
        const std::vector<KeyReport> keys = KeyReports(Collect());
        ASSERT_EQ(keys.size(), 2 * MainBlockKeys().size()) << name;
        std::map<uint16_t, int> owner;
        for (size_t i = 0; i < MainBlockKeys().size(); ++i) {
            const int code = MainBlockKeys()[i];
            EXPECT_EQ(keys[2 * i].virtualKey, keys[2 * i + 1].virtualKey)
                << name << " key " << code;
            const uint16_t virtualKey = keys[2 * i].virtualKey;
            EXPECT_NE(virtualKey, 0xFF) << name << " key " << code;
            const auto [it, fresh] = owner.emplace(virtualKey, code);
            EXPECT_TRUE(fresh) << name << ": keys " << it->second << " and " << code << " share 0x"
                               << std::hex << virtualKey;
            const auto expected = c.codes.find(code);
            if (expected != c.codes.end()) {
                EXPECT_EQ(virtualKey, expected->second) << name << " key " << code;
            }
        }
    }
}

TEST_F(X11RawInput, ShiftWithAKeypadDigitUnderNumLockGivesTheNavigationCode) {
    constexpr int Keypad1 = 87;
    SetNumLock(true);
    EXPECT_EQ(TypeCodes({{Keypad1, true}, {Keypad1, false}}),
              (std::vector<KeyReport>{{0x61, KeyDown}, {0x61, KeyUp}}));
    EXPECT_EQ(
        TypeCodes({{LeftShift, true}, {Keypad1, true}, {Keypad1, false}, {LeftShift, false}}),
        (std::vector<KeyReport>{{0xA0, KeyDown}, {0x23, KeyDown}, {0x23, KeyUp}, {0xA0, KeyUp}}));
    // Shift let go while the key is down: the key goes up with the code it went down with.
    EXPECT_EQ(
        TypeCodes({{LeftShift, true}, {Keypad1, true}, {LeftShift, false}, {Keypad1, false}}),
        (std::vector<KeyReport>{{0xA0, KeyDown}, {0x23, KeyDown}, {0xA0, KeyUp}, {0x23, KeyUp}}));
    SetNumLock(false);
    EXPECT_EQ(TypeCodes({{Keypad1, true}, {Keypad1, false}}),
              (std::vector<KeyReport>{{0x23, KeyDown}, {0x23, KeyUp}}));
    SetNumLock(true);
}
} // namespace
