// The Windows raw-input service with the system's own keyboard input: key strokes injected with
// SendInput as a keyboard driver reports them (the scan code of set 1, the E0 prefix as the
// extended flag, and the generic virtual key of Shift, Ctrl and Alt) reach a window of the
// window service as raw keyboard reports, read with ReadRawInputReport; the system decides
// which are system keys. The reports carry the side-specific virtual keys.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <vector>

#include "platform/raw_input.h"
#include "platform/raw_input_window.h"
#include "platform/window.h"

#include <windows.h>

namespace {
constexpr uint32_t HeaderSize = sizeof(RawInputHeader);

// A key stroke as a keyboard driver reports it: the virtual key the layout gives its scan code,
// the scan code, E0-prefixed or not, down or up.
struct Stroke {
    WORD key;
    WORD scan;
    bool extended;
    bool down;
};

// Scan codes of set 1.
constexpr WORD ScanCtrl = 0x1D; // left Ctrl; right Ctrl with E0
constexpr WORD ScanAlt = 0x38;  // left Alt; right Alt (AltGr) with E0
constexpr WORD ScanLeftShift = 0x2A;
constexpr WORD ScanRightShift = 0x36;
constexpr WORD ScanE = 0x12;

class RawInputKeys : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Window = OpenRawInputWindow();
        ASSERT_NE(Window, nullptr);
        // Without a window manager the shown window takes the focus by itself.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        HWND own = nullptr;
        while (std::chrono::steady_clock::now() < deadline) {
            Collect(20);
            own = GetForegroundWindow();
            if (own != nullptr && GetWindowThreadProcessId(own, nullptr) == GetCurrentThreadId()) {
                break;
            }
        }
        ASSERT_EQ(GetWindowThreadProcessId(own, nullptr), GetCurrentThreadId())
            << "the window is not in the foreground";
    }
    static void TearDownTestSuite() {
        if (Window != nullptr) {
            DestroyPlatformWindow(Window);
            Window = nullptr;
        }
    }

    // The keyboard reports that arrived for our window until quietMs passed without a message.
    static std::vector<KeyReport> Collect(int quietMs = 300) {
        std::vector<KeyReport> keys;
        auto last = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - last < std::chrono::milliseconds(quietMs)) {
            WindowMessage message;
            if (!PeekWindowMessage(&message)) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                continue;
            }
            last = std::chrono::steady_clock::now();
            if (message.message != WindowMessageInput) {
                // Painting and the like, which come again until handled.
                DispatchWindowMessage(message);
                continue;
            }
            RawInputReport report;
            uint32_t size = 0;
            ReadRawInputReport(message.lParam, nullptr, &size, HeaderSize);
            EXPECT_EQ(ReadRawInputReport(message.lParam, &report, &size, HeaderSize), size);
            if (report.header.type == RawInputTypeKeyboard) {
                keys.push_back({report.data.keyboard.virtualKey, report.data.keyboard.message});
            }
        }
        return keys;
    }

    // Sends the strokes and returns the reports they made.
    static std::vector<KeyReport> Type(const std::vector<Stroke>& strokes) {
        std::vector<INPUT> inputs;
        for (const Stroke& stroke : strokes) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = stroke.key;
            input.ki.wScan = stroke.scan;
            input.ki.dwFlags =
                (stroke.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (stroke.down ? 0 : KEYEVENTF_KEYUP);
            inputs.push_back(input);
        }
        EXPECT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
                  inputs.size());
        return Collect();
    }

    static WindowHandle Window;
};

WindowHandle RawInputKeys::Window = nullptr;

TEST_F(RawInputKeys, ShiftCtrlAndAltOfEitherSideAreToldApart) {
    struct Case {
        const char* name;
        std::vector<Stroke> strokes;
        std::vector<KeyReport> reports;
    };
    const std::vector<Case> cases = {
        {"Shift",
         {{VK_SHIFT, ScanLeftShift, false, true},
          {VK_SHIFT, ScanLeftShift, false, false},
          {VK_SHIFT, ScanRightShift, false, true},
          {VK_SHIFT, ScanRightShift, false, false}},
         {{0xA0, KeyDown}, {0xA0, KeyUp}, {0xA1, KeyDown}, {0xA1, KeyUp}}},
        {"Ctrl",
         {{VK_CONTROL, ScanCtrl, false, true},
          {VK_CONTROL, ScanCtrl, true, true},
          {VK_CONTROL, ScanCtrl, true, false},
          {VK_CONTROL, ScanCtrl, false, false}},
         {{0xA2, KeyDown}, {0xA3, KeyDown}, {0xA3, KeyUp}, {0xA2, KeyUp}}},
        // Alt makes the keys under it system keys; its own release is a plain one.
        {"left Alt and E",
         {{VK_MENU, ScanAlt, false, true},
          {'E', ScanE, false, true},
          {'E', ScanE, false, false},
          {VK_MENU, ScanAlt, false, false}},
         {{0xA4, SysDown}, {0x45, SysDown}, {0x45, SysUp}, {0xA4, KeyUp}}},
        {"right Alt and E",
         {{VK_MENU, ScanAlt, true, true},
          {'E', ScanE, false, true},
          {'E', ScanE, false, false},
          {VK_MENU, ScanAlt, true, false}},
         {{0xA5, SysDown}, {0x45, SysDown}, {0x45, SysUp}, {0xA5, KeyUp}}},
        // AltGr on a layout that has it (German, French, ...): the keyboard driver sends a left
        // Ctrl make (scan code 1D, no E0) before right Alt and its break after it, so raw input
        // sees left Ctrl held, and with Ctrl down no key is a system key. The program shows
        // what the system reports: left Ctrl lights with AltGr, as the Linux build shows it.
        {"AltGr and E",
         {{VK_CONTROL, ScanCtrl, false, true},
          {VK_MENU, ScanAlt, true, true},
          {'E', ScanE, false, true},
          {'E', ScanE, false, false},
          {VK_MENU, ScanAlt, true, false},
          {VK_CONTROL, ScanCtrl, false, false}},
         {{0xA2, KeyDown},
          {0xA5, KeyDown},
          {0x45, KeyDown},
          {0x45, KeyUp},
          {0xA5, KeyUp},
          {0xA2, KeyUp}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Type(c.strokes), c.reports) << c.name;
    }
}
} // namespace
