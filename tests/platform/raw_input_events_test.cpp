// The SDL raw-input service fed with real SDL events: pushed onto SDL's queue, taken off it
// by the window service's message drain, and read back as reports. SDL runs with its dummy
// video driver, so no display is needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "input/input_tables.h"
#include "input/raw_input_handler.h"
#include "platform/raw_input.h"
#include "platform/sdl_gl/sdl_video.h"
#include "services/mouse_motion.h"

namespace {
// Passed to every read as the header size the caller expects; a read given 24 instead fails.
constexpr uint32_t HeaderSize = sizeof(RawInputHeader);

// Builds a generic-desktop registration; flags default to 0 and the target window to null.
RawInputDevice Device(uint16_t usage, uint32_t flags = 0, WindowHandle target = nullptr) {
    return RawInputDevice{RawUsagePageGenericDesktop, usage, flags, target};
}

// Passes the list's count together with the size of one element, which the service checks.
bool Register(std::initializer_list<RawInputDevice> devices) {
    return RegisterRawDevices(devices.begin(), static_cast<uint32_t>(devices.size()),
                              sizeof(RawInputDevice));
}

// Builds a key event whose state matches down. An ASSERT inside a void helper leaves only the
// helper, so a failed push is reported but the test goes on.
void PushKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, bool down, uint8_t repeat = 0) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// which defaults to 0; passing SDL_TOUCH_MOUSEID marks the event as made up from a touch.
void PushMotion(int32_t dx, int32_t dy, uint32_t which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void PushButton(uint8_t button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void PushWheel(int32_t x, int32_t y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = direction;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Every message the window service has for us now.
std::vector<WindowMessage> Drain() {
    std::vector<WindowMessage> messages;
    WindowMessage message;
    while (PeekWindowMessage(&message)) {
        messages.push_back(message);
    }
    return messages;
}

// Reads a report the way the input handler does: size first, then the report.
bool Read(const WindowMessage& message, RawInputReport* report) {
    uint32_t size = 0;
    if (ReadRawInputReport(message.lParam, nullptr, &size, HeaderSize) != 0 ||
        size > sizeof(RawInputReport)) {
        return false;
    }
    *report = RawInputReport{};
    return ReadRawInputReport(message.lParam, report, &size, HeaderSize) == size;
}

// The one report that the pushed events produced.
RawInputReport OnlyReport() {
    const std::vector<WindowMessage> messages = Drain();
    RawInputReport report;
    EXPECT_EQ(messages.size(), 1u);
    if (messages.size() != 1) {
        return report;
    }
    EXPECT_EQ(messages[0].message, WindowMessageInput);
    EXPECT_TRUE(Read(messages[0], &report));
    return report;
}

class RawInputEvents : public ::testing::Test {
  protected:
    // The dummy driver lets SDL's video and event queue start without a display.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(EnsureSdlVideo()) << SDL_GetError();
    }
    // Some tests change the registration, so each test starts by registering the mouse, with
    // RawDeviceNoLegacy, and the keyboard again, then drains what is left over.
    void SetUp() override {
        ASSERT_TRUE(Register({Device(RawUsageMouse, RawDeviceNoLegacy), Device(RawUsageKeyboard)}));
        Drain();
    }
};

// ---- Keyboard ----

struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint16_t mod;
    uint16_t virtualKey;
};

class KeyCodes : public RawInputEvents, public ::testing::WithParamInterface<KeyCase> {};

// A key down reports flags 0 and the matching key up reports RawKeyBreak, both with the same
// virtual key. Masking the modifiers with KMOD_NUM drops every other modifier on the release.
TEST_P(KeyCodes, KeyDownAndUpCarryTheVirtualKey) {
    const KeyCase& c = GetParam();
    PushKey(c.scancode, c.sym, c.mod, true);
    const RawInputReport down = OnlyReport();
    EXPECT_EQ(down.header.type, RawInputTypeKeyboard);
    EXPECT_EQ(down.header.size, HeaderSize + sizeof(RawKeyboardReport));
    EXPECT_EQ(down.data.keyboard.virtualKey, c.virtualKey);
    EXPECT_EQ(down.data.keyboard.flags, 0);
    PushKey(c.scancode, c.sym, c.mod & KMOD_NUM, false); // Num Lock stays on
    const RawInputReport up = OnlyReport();
    EXPECT_EQ(up.data.keyboard.virtualKey, c.virtualKey);
    EXPECT_EQ(up.data.keyboard.flags, RawKeyBreak);
}

constexpr uint16_t NumLock = KMOD_NUM;

// Letters follow the layout's sym, so scancode Q with sym a gives 0x41. A sym that is no Latin
// letter falls back to the scancode's place, so F gives 0x46. Keypad keys without Num Lock give
// navigation keys: 8 gives Up 0x26, and the period gives Delete 0x2E. A key with no virtual key
// reads 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeyCodes,
    ::testing::Values(
        KeyCase{"LetterA", SDL_SCANCODE_A, SDLK_a, 0, 0x41},
        KeyCase{"LetterW", SDL_SCANCODE_W, SDLK_w, 0, 0x57},
        KeyCase{"LetterZ", SDL_SCANCODE_Z, SDLK_z, 0, 0x5A},
        KeyCase{"LetterFollowsTheLayout", SDL_SCANCODE_Q, SDLK_a, 0, 0x41},
        KeyCase{"NonLatinLetterByItsPlace", SDL_SCANCODE_F, 0x0430, 0, 0x46},
        KeyCase{"Digit0", SDL_SCANCODE_0, SDLK_0, 0, 0x30},
        KeyCase{"Digit1", SDL_SCANCODE_1, SDLK_1, 0, 0x31},
        KeyCase{"Digit9", SDL_SCANCODE_9, SDLK_9, 0, 0x39},
        KeyCase{"F1", SDL_SCANCODE_F1, SDLK_F1, 0, 0x70},
        KeyCase{"F12", SDL_SCANCODE_F12, SDLK_F12, 0, 0x7B},
        KeyCase{"F13", SDL_SCANCODE_F13, SDLK_F13, 0, 0x7C},
        KeyCase{"F24", SDL_SCANCODE_F24, SDLK_F24, 0, 0x87},
        KeyCase{"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 0x25},
        KeyCase{"Up", SDL_SCANCODE_UP, SDLK_UP, 0, 0x26},
        KeyCase{"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 0x27},
        KeyCase{"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 0x28},
        KeyCase{"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 0x2D},
        KeyCase{"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 0x2E},
        KeyCase{"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, 0x24},
        KeyCase{"End", SDL_SCANCODE_END, SDLK_END, 0, 0x23},
        KeyCase{"PageUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 0x21},
        KeyCase{"PageDown", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 0x22},
        KeyCase{"Keypad0", SDL_SCANCODE_KP_0, SDLK_KP_0, NumLock, 0x60},
        KeyCase{"Keypad9", SDL_SCANCODE_KP_9, SDLK_KP_9, NumLock, 0x69},
        KeyCase{"KeypadDecimal", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, NumLock, 0x6E},
        KeyCase{"Keypad8WithoutNumLockIsUp", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, 0x26},
        KeyCase{"Keypad5WithoutNumLockIsClear", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, 0x0C},
        KeyCase{"KeypadDecimalWithoutNumLockIsDelete", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0,
                0x2E},
        KeyCase{"KeypadMultiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0, 0x6A},
        KeyCase{"KeypadPlus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, 0x6B},
        KeyCase{"KeypadMinus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, 0x6D},
        KeyCase{"KeypadDivide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0, 0x6F},
        KeyCase{"KeypadEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 0x0D},
        KeyCase{"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0, 0x90},
        KeyCase{"Semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, 0xBA},
        KeyCase{"Equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0, 0xBB},
        KeyCase{"Comma", SDL_SCANCODE_COMMA, SDLK_COMMA, 0, 0xBC},
        KeyCase{"Minus", SDL_SCANCODE_MINUS, SDLK_MINUS, 0, 0xBD},
        KeyCase{"Period", SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0, 0xBE},
        KeyCase{"Slash", SDL_SCANCODE_SLASH, SDLK_SLASH, 0, 0xBF},
        KeyCase{"Grave", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, 0xC0},
        KeyCase{"LeftBracket", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0, 0xDB},
        KeyCase{"Backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 0, 0xDC},
        KeyCase{"RightBracket", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 0, 0xDD},
        KeyCase{"Apostrophe", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0, 0xDE},
        KeyCase{"IsoBackslash", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0, 0xE2},
        KeyCase{"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 0x0D},
        KeyCase{"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 0x1B},
        KeyCase{"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 0x20},
        KeyCase{"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, 0x09},
        KeyCase{"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 0x08},
        KeyCase{"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, 0x14},
        KeyCase{"PrintScreen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, 0x2C},
        KeyCase{"ScrollLock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 0, 0x91},
        KeyCase{"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, 0x13},
        KeyCase{"LeftWindows", SDL_SCANCODE_LGUI, SDLK_LGUI, 0, 0x5B},
        KeyCase{"RightWindows", SDL_SCANCODE_RGUI, SDLK_RGUI, 0, 0x5C},
        KeyCase{"Menu", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0, 0x5D},
        KeyCase{"LeftShift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0xA0},
        KeyCase{"RightShift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, 0xA1},
        KeyCase{"LeftCtrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, 0xA2},
        KeyCase{"RightCtrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, 0xA3},
        KeyCase{"LeftAlt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, 0xA4},
        KeyCase{"RightAlt", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, 0xA5},
        KeyCase{"VolumeUp", SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, 0, 0xAF},
        KeyCase{"KeyWithoutCode", SDL_SCANCODE_AGAIN, SDLK_AGAIN, 0, 0xFF}),
    [](const ::testing::TestParamInfo<KeyCase>& tested) { return tested.param.name; });

struct KeyEvent {
    SDL_Scancode scancode;
    uint16_t mod;
    bool down;
    uint8_t repeat;
};
struct Expected {
    uint16_t virtualKey;
    uint32_t message;
};

// Pushes all events before a single drain, so the reports come back in push order; each sym is the
// one SDL gives for the scancode.
std::vector<Expected> Messages(const std::vector<KeyEvent>& events) {
    for (const KeyEvent& e : events) {
        PushKey(e.scancode, SDL_GetKeyFromScancode(e.scancode), e.mod, e.down, e.repeat);
    }
    std::vector<Expected> result;
    for (const WindowMessage& message : Drain()) {
        RawInputReport report;
        EXPECT_TRUE(Read(message, &report));
        result.push_back({report.data.keyboard.virtualKey, report.data.keyboard.message});
    }
    return result;
}

// Equality and hex printing let EXPECT_EQ compare whole vectors of expected messages and show them
// readably on failure.
bool operator==(const Expected& a, const Expected& b) {
    return a.virtualKey == b.virtualKey && a.message == b.message;
}
void PrintTo(const Expected& e, std::ostream* out) {
    *out << std::hex << "{0x" << e.virtualKey << ", 0x" << e.message << "}";
}

constexpr uint32_t KeyDown = WindowMessageKeyDown;
constexpr uint32_t KeyUp = WindowMessageKeyUp;
constexpr uint32_t SysDown = WindowMessageSysKeyDown;
constexpr uint32_t SysUp = WindowMessageSysKeyUp;

// Events with repeat set to 1 each give another KeyDown, and there is no separate repeat message.
TEST_F(RawInputEvents, AutoRepeatArrivesAsRepeatedKeyDown) {
    EXPECT_EQ(
        Messages({{SDL_SCANCODE_W, 0, true, 0},
                  {SDL_SCANCODE_W, 0, true, 1},
                  {SDL_SCANCODE_W, 0, true, 1},
                  {SDL_SCANCODE_W, 0, false, 0}}),
        (std::vector<Expected>{{0x57, KeyDown}, {0x57, KeyDown}, {0x57, KeyDown}, {0x57, KeyUp}}));
}

// While Alt is held, other keys give SysDown and SysUp, but Alt's own release after another key
// gives a plain KeyUp.
TEST_F(RawInputEvents, KeysWhileAltIsHeldGiveSystemMessages) {
    EXPECT_EQ(
        Messages({{SDL_SCANCODE_LALT, KMOD_LALT, true, 0},
                  {SDL_SCANCODE_W, KMOD_LALT, true, 0},
                  {SDL_SCANCODE_W, KMOD_LALT, false, 0},
                  {SDL_SCANCODE_LALT, 0, false, 0}}),
        (std::vector<Expected>{{0xA4, SysDown}, {0x57, SysDown}, {0x57, SysUp}, {0xA4, KeyUp}}));
    // A key held before Alt goes down is released under Alt as a system message.
    EXPECT_EQ(
        Messages({{SDL_SCANCODE_S, 0, true, 0},
                  {SDL_SCANCODE_RALT, KMOD_RALT, true, 0},
                  {SDL_SCANCODE_S, KMOD_RALT, false, 0},
                  {SDL_SCANCODE_RALT, 0, false, 0}}),
        (std::vector<Expected>{{0x53, KeyDown}, {0xA5, SysDown}, {0x53, SysUp}, {0xA5, KeyUp}}));
}

// Alt on its own, including its repeat, gives SysDown, and its release gives SysUp, unlike the
// plain KeyUp when another key came between. F10 with no modifier gives 0x79 as system messages.
TEST_F(RawInputEvents, AltTappedAloneAndF10GiveSystemMessages) {
    EXPECT_EQ(
        Messages({{SDL_SCANCODE_LALT, KMOD_LALT, true, 0},
                  {SDL_SCANCODE_LALT, KMOD_LALT, true, 1},
                  {SDL_SCANCODE_LALT, 0, false, 0},
                  {SDL_SCANCODE_F10, 0, true, 0},
                  {SDL_SCANCODE_F10, 0, false, 0}}),
        (std::vector<Expected>{
            {0xA4, SysDown}, {0xA4, SysDown}, {0xA4, SysUp}, {0x79, SysDown}, {0x79, SysUp}}));
}

// ---- Mouse ----

TEST_F(RawInputEvents, RelativeMotionIsReportedAsItCame) {
    // A mouse report carries xrel and yrel unchanged in lastX and lastY, with no flags.
    PushMotion(100, 50);
    const RawInputReport report = OnlyReport();
    EXPECT_EQ(report.header.type, RawInputTypeMouse);
    EXPECT_EQ(report.header.size, HeaderSize + sizeof(RawMouseReport));
    EXPECT_EQ(report.data.mouse.flags, 0);
    EXPECT_EQ(report.data.mouse.buttonFlags, 0);
    EXPECT_EQ(report.data.mouse.lastX, 100);
    EXPECT_EQ(report.data.mouse.lastY, 50);
    PushMotion(-7, -3);
    EXPECT_EQ(OnlyReport().data.mouse.lastX, -7);

    // Mouse events made up from touches are not mouse input.
    PushMotion(5, 5, SDL_TOUCH_MOUSEID);
    // A touch-made event produces no message at all, not even an empty report.
    EXPECT_TRUE(Drain().empty());
}

// Each button's release flag is its press flag shifted left by one, for example left 0x0001 and
// 0x0002.
TEST_F(RawInputEvents, ButtonsGiveTheirPressAndReleaseFlags) {
    const struct {
        uint8_t button;
        uint16_t down;
        uint16_t up;
    } buttons[] = {{SDL_BUTTON_LEFT, 0x0001, 0x0002},
                   {SDL_BUTTON_RIGHT, 0x0004, 0x0008},
                   {SDL_BUTTON_MIDDLE, 0x0010, 0x0020},
                   {SDL_BUTTON_X1, 0x0040, 0x0080},
                   {SDL_BUTTON_X2, 0x0100, 0x0200}};
    for (const auto& b : buttons) {
        PushButton(b.button, true);
        const RawInputReport down = OnlyReport();
        EXPECT_EQ(down.data.mouse.buttonFlags, b.down) << int(b.button);
        EXPECT_EQ(down.data.mouse.lastX, 0);
        PushButton(b.button, false);
        EXPECT_EQ(OnlyReport().data.mouse.buttonFlags, b.up) << int(b.button);
    }
}

// buttonData is the number of notches times 120, read as signed 16-bit. A flipped direction
// negates it, so 2 gives -240. Horizontal motion uses x under RawMouseHorizontalWheel. Wheel
// reports carry no motion.
TEST_F(RawInputEvents, WheelCountsOneHundredTwentyPerNotch) {
    const struct {
        int32_t x;
        int32_t y;
        uint32_t direction;
        uint16_t flags;
        int16_t data;
    } wheels[] = {{0, 1, SDL_MOUSEWHEEL_NORMAL, RawMouseWheel, 120},
                  {0, -1, SDL_MOUSEWHEEL_NORMAL, RawMouseWheel, -120},
                  {0, 3, SDL_MOUSEWHEEL_NORMAL, RawMouseWheel, 360},
                  {0, 2, SDL_MOUSEWHEEL_FLIPPED, RawMouseWheel, -240},
                  {1, 0, SDL_MOUSEWHEEL_NORMAL, RawMouseHorizontalWheel, 120}};
    for (const auto& w : wheels) {
        PushWheel(w.x, w.y, w.direction);
        const RawInputReport report = OnlyReport();
        EXPECT_EQ(report.data.mouse.buttonFlags, w.flags) << w.y;
        EXPECT_EQ(static_cast<int16_t>(report.data.mouse.buttonData), w.data) << w.y;
        EXPECT_EQ(report.data.mouse.lastX, 0);
        EXPECT_EQ(report.data.mouse.lastY, 0);
    }
}

// ---- Registration ----

TEST_F(RawInputEvents, OnlyRegisteredDevicesReport) {
    // Removing the keyboard leaves the mouse registered, so of a key and a motion only the motion
    // gives a report.
    ASSERT_TRUE(Register({Device(RawUsageKeyboard, RawDeviceRemove)}));
    PushKey(SDL_SCANCODE_W, SDLK_w, 0, true);
    PushMotion(1, 1);
    const std::vector<WindowMessage> messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    RawInputReport report;
    ASSERT_TRUE(Read(messages[0], &report));
    EXPECT_EQ(report.header.type, RawInputTypeMouse);

    // The reports go to the registered window.
    const WindowHandle target = reinterpret_cast<WindowHandle>(0x1234);
    // The keyboard comes back with a target window, and its report names that window; the handle
    // is only compared, so any value serves.
    ASSERT_TRUE(Register({Device(RawUsageKeyboard, 0, target)}));
    PushKey(SDL_SCANCODE_W, SDLK_w, 0, false);
    const std::vector<WindowMessage> again = Drain();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].window, target);
}

TEST_F(RawInputEvents, UnsupportedRegistrationFailsAndChangesNothing) {
    errno = 0;
    // A batch with one unsupported entry fails with EINVAL and does not apply its other entries
    // either. An unsupported usage page, an element size of 12 and a null array fail the same way,
    // and the key push afterwards shows that the keyboard is still registered.
    EXPECT_FALSE(Register({Device(RawUsageKeyboard, RawDeviceRemove), Device(3)}));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(Register({Device(RawUsageKeyboard, RawDeviceRemove),
                           RawInputDevice{0x0C, RawUsageKeyboard, 0, nullptr}}));
    const RawInputDevice keyboardOff = Device(RawUsageKeyboard, RawDeviceRemove);
    EXPECT_FALSE(RegisterRawDevices(&keyboardOff, 1, 12));
    EXPECT_FALSE(RegisterRawDevices(nullptr, 1, sizeof(RawInputDevice)));
    PushKey(SDL_SCANCODE_W, SDLK_w, 0, true);
    EXPECT_EQ(Drain().size(), 1u) << "the keyboard is still registered";
}

// ---- Reading reports ----

TEST_F(RawInputEvents, ReadAsksForTheSizeThenCopiesTheReport) {
    PushKey(SDL_SCANCODE_E, SDLK_e, 0, true);
    const std::vector<WindowMessage> messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    const RawInputHandle handle = messages[0].lParam;

    // A null buffer asks for the size: the call returns 0 and writes the size a keyboard report
    // needs.
    uint32_t size = 0;
    EXPECT_EQ(ReadRawInputReport(handle, nullptr, &size, HeaderSize), 0u);
    constexpr uint32_t KeyboardSize = HeaderSize + sizeof(RawKeyboardReport);
    EXPECT_EQ(size, KeyboardSize);

    RawInputReport report;
    // A 16-byte buffer fails with ENOBUFS and learns the needed size. A header size other than
    // HeaderSize fails too. The right sizes read the report, where key E is 0x45.
    uint32_t small = 16;
    errno = 0;
    EXPECT_EQ(ReadRawInputReport(handle, &report, &small, HeaderSize), RawInputReadFailed);
    EXPECT_EQ(small, KeyboardSize) << "a buffer too small learns the size needed";
    EXPECT_EQ(errno, ENOBUFS);
    EXPECT_EQ(ReadRawInputReport(handle, &report, &size, 24), RawInputReadFailed);
    EXPECT_EQ(ReadRawInputReport(handle, &report, &size, HeaderSize), KeyboardSize);
    EXPECT_EQ(report.data.keyboard.virtualKey, 0x45);
    // A report can be read again until it is overwritten.
    EXPECT_EQ(ReadRawInputReport(handle, &report, &size, HeaderSize), KeyboardSize);

    // Handle 0, a negative handle and the handle after the last one issued all fail with EBADF.
    for (RawInputHandle unknown : {RawInputHandle{0}, RawInputHandle{-5}, handle + 1}) {
        errno = 0;
        EXPECT_EQ(ReadRawInputReport(unknown, &report, &size, HeaderSize), RawInputReadFailed);
        EXPECT_EQ(errno, EBADF);
    }
}

// 300 motion reports are pushed before any is read. The readable ones form one block at the end,
// each with its own lastX, and every earlier one fails with EBADF. At least 64 and fewer than 300
// are kept.
TEST_F(RawInputEvents, ReportsHeldBackTooLongAreOverwrittenAndCannotBeRead) {
    constexpr int Pushed = 300;
    for (int i = 0; i < Pushed; ++i) {
        PushMotion(i, 0);
    }
    const std::vector<WindowMessage> messages = Drain();
    ASSERT_EQ(messages.size(), static_cast<size_t>(Pushed));
    std::vector<bool> readable;
    for (int i = 0; i < Pushed; ++i) {
        RawInputReport report;
        readable.push_back(Read(messages[i], &report));
        if (readable.back()) {
            EXPECT_EQ(report.data.mouse.lastX, i) << "a readable handle gives its own report";
        } else {
            uint32_t size = sizeof report;
            errno = 0;
            EXPECT_EQ(ReadRawInputReport(messages[i].lParam, &report, &size, HeaderSize),
                      RawInputReadFailed);
            EXPECT_EQ(errno, EBADF);
        }
    }
    // The oldest reports are lost, the most recent ones kept.
    const auto firstKept = std::find(readable.begin(), readable.end(), true);
    EXPECT_TRUE(std::all_of(firstKept, readable.end(), [](bool kept) { return kept; }));
    const auto kept = readable.end() - firstKept;
    EXPECT_GE(kept, 64);
    EXPECT_LT(kept, Pushed);
}

// Each group of three events is a W down, a W up and a motion, 2000 of each. The last key event is
// an up, so kForward ends released, and the motion totals are 2000 times 1 and 2000 times 2.
// Handling each message as it is taken keeps all 6000 reports readable.
TEST_F(RawInputEvents, FloodTakenByTheDrainIsHandledInFull) {
    BuildInputTables();
    SetBinding(ActionBindings.kForward, 0x57, "W");
    MouseMotion = MouseMotionRecord{};
    constexpr int Events = 6000;
    for (int i = 0; i < Events; ++i) {
        if (i % 3 == 2) {
            PushMotion(1, 2);
        } else {
            PushKey(SDL_SCANCODE_W, SDLK_w, 0, i % 3 == 0);
        }
    }
    // As the frame loop's drain does: each input message is handled as it is taken.
    int handled = 0;
    WindowMessage message;
    while (PeekWindowMessage(&message)) {
        ASSERT_EQ(message.message, WindowMessageInput);
        EXPECT_EQ(HandleRawInput(message), StatusOk);
        ++handled;
    }
    EXPECT_EQ(handled, Events);
    EXPECT_EQ(ActionBindings.kForward.state, Released);
    EXPECT_EQ(MouseMotion.X.Total, 2000.0f);
    EXPECT_EQ(MouseMotion.Y.Total, 4000.0f);
}
} // namespace
