// velmora_xdrive: what a user does to the program's window, for the soak and tour scripts, on
// the X display named by DISPLAY: keys, pointer motion, buttons and wheel through the X test
// extension, a close request as a window manager's close box sends it, and pictures of the
// window as PNG files.
//
//   velmora_xdrive wait-window MS          a viewable "Velmora" window within MS milliseconds
//   velmora_xdrive wait-drawn MS           the window's first frame (its middle row no longer
//                                          all black, the colour the window has before it)
//   velmora_xdrive key KEYSYM down|up|tap  a key by its X key symbol name (w, Shift_L, Escape);
//                                          a tap holds it for 80 ms
//   velmora_xdrive move DX DY [STEPS]      relative pointer motion, split into STEPS moves
//   velmora_xdrive button N down|up        pointer button 1 (left), 2 (middle) or 3 (right)
//   velmora_xdrive wheel NOTCHES           positive away from the user
//   velmora_xdrive close                   asks the window to close
//   velmora_xdrive shot FILE [SHRINK]      the window as a PNG, SHRINK times smaller
//   velmora_xdrive random SECONDS SEED     random keys, motion, buttons, wheel and Escape;
//                                          everything it pressed is released at the end
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace {
constexpr const char* WindowName = "Velmora";

int Usage() {
    std::fprintf(stderr, "usage: velmora_xdrive wait-window MS | wait-drawn MS | "
                         "key KEYSYM down|up|tap | "
                         "move DX DY [STEPS] | button N down|up | wheel NOTCHES | close | "
                         "shot FILE [SHRINK] | random SECONDS SEED\n");
    return 2;
}

bool ParseInt(const char* text, long low, long high, int* value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

void SendButton(Display* display, int button, bool press) {
    PressPointerButton(display, static_cast<unsigned>(button), press);
}

// A key pressed and let go after a moment, as a finger does: the program sees it down for a
// few frames, not pressed and released inside one.
void TapKey(Display* display, const char* key) {
    SendKey(display, key, true);
    SleepMs(80);
    SendKey(display, key, false);
}

// A window that goes away between finding it and reading it gives an error, not an exit.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

// Random use of keyboard and mouse for a while: keys of the program's panels and others, held
// for a moment or tapped, Escape now and then, the pointer swept about, buttons and wheel.
void RandomInput(Display* display, int seconds, unsigned seed) {
    static const char* const keys[] = {
        "w",         "a",   "s",  "d",    "e",  "space",   "Shift_L", "Return", "q",      "1",
        "Control_L", "Tab", "Up", "Left", "F1", "Shift_R", "x",       "KP_5",   "Escape", "Alt_L"};
    constexpr int keyCount = static_cast<int>(std::size(keys));
    std::mt19937 random(seed);
    bool keyDown[keyCount] = {};
    bool buttonDown[4] = {};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long events = 0;
    while (std::chrono::steady_clock::now() < end) {
        const auto what = random() % 100;
        if (what < 40) {
            const int key = static_cast<int>(random() % keyCount);
            // Alt is only tapped, so no key goes down while it is held for long.
            const bool tap = std::strcmp(keys[key], "Escape") == 0 ||
                             std::strcmp(keys[key], "Alt_L") == 0 || random() % 2 == 0;
            if (tap) {
                TapKey(display, keys[key]);
                keyDown[key] = false;
            } else {
                keyDown[key] = !keyDown[key];
                SendKey(display, keys[key], keyDown[key]);
            }
        } else if (what < 80) {
            MovePointerBy(display, static_cast<int>(random() % 121) - 60,
                          static_cast<int>(random() % 81) - 40);
        } else if (what < 92) {
            const int button = 1 + static_cast<int>(random() % 3);
            buttonDown[button] = !buttonDown[button];
            SendButton(display, button, buttonDown[button]);
        } else {
            TurnWheel(display, static_cast<int>(random() % 7) - 3);
        }
        ++events;
        SleepMs(5 + static_cast<int>(random() % 30));
    }
    for (int key = 0; key < keyCount; ++key) {
        if (keyDown[key]) {
            SendKey(display, keys[key], false);
        }
    }
    for (int button = 1; button <= 3; ++button) {
        if (buttonDown[button]) {
            SendButton(display, button, false);
        }
    }
    std::printf("%ld input events in %d s (seed %u)\n", events, seconds, seed);
}

// True once the window exists and shows its first frame.
bool WaitForFirstFrame(Display* display, int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    const Window window = WaitForWindow(display, WindowName, timeoutMs);
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return window != 0 && WaitUntilDrawn(display, window,
                                         std::max(0, timeoutMs - static_cast<int>(spent.count())));
}

Window FindWindowOrFail(Display* display) {
    const Window window = WaitForWindow(display, WindowName, 0);
    if (window == 0) {
        std::fprintf(stderr, "velmora_xdrive: no \"%s\" window on the display\n", WindowName);
    }
    return window;
}

int Run(Display* display, int argc, char** argv) {
    const std::string command = argv[1];
    int a = 0;
    int b = 0;
    if (command == "wait-window" && argc == 3 && ParseInt(argv[2], 0, 3600000, &a)) {
        return WaitForWindow(display, WindowName, a) != 0 ? 0 : 1;
    }
    if (command == "wait-drawn" && argc == 3 && ParseInt(argv[2], 0, 3600000, &a)) {
        return WaitForFirstFrame(display, a) ? 0 : 1;
    }
    if (command == "key" && argc == 4) {
        const std::string action = argv[3];
        if (XStringToKeysym(argv[2]) == NoSymbol) {
            std::fprintf(stderr, "velmora_xdrive: unknown key symbol %s\n", argv[2]);
            return 2;
        }
        if (action == "tap") {
            TapKey(display, argv[2]);
        } else if (action == "down" || action == "up") {
            SendKey(display, argv[2], action == "down");
        } else {
            return Usage();
        }
        return 0;
    }
    if (command == "move" && (argc == 4 || argc == 5) && ParseInt(argv[2], -10000, 10000, &a) &&
        ParseInt(argv[3], -10000, 10000, &b)) {
        int steps = 1;
        if (argc == 5 && !ParseInt(argv[4], 1, 1000, &steps)) {
            return Usage();
        }
        for (int i = 0; i < steps; ++i) {
            // Whole-pixel steps that add up to the requested motion.
            MovePointerBy(display, a * (i + 1) / steps - a * i / steps,
                          b * (i + 1) / steps - b * i / steps);
            SleepMs(15);
        }
        return 0;
    }
    if (command == "button" && argc == 4 && ParseInt(argv[2], 1, 3, &a)) {
        const std::string action = argv[3];
        if (action != "down" && action != "up") {
            return Usage();
        }
        SendButton(display, a, action == "down");
        return 0;
    }
    if (command == "wheel" && argc == 3 && ParseInt(argv[2], -100, 100, &a)) {
        TurnWheel(display, a);
        return 0;
    }
    if (command == "close" && argc == 2) {
        const Window window = FindWindowOrFail(display);
        if (window == 0) {
            return 1;
        }
        RequestWindowClose(display, window);
        return 0;
    }
    if (command == "shot" && (argc == 3 || argc == 4)) {
        int shrink = 1;
        if (argc == 4 && !ParseInt(argv[3], 1, 16, &shrink)) {
            return Usage();
        }
        const Window window = FindWindowOrFail(display);
        if (window == 0 || !SaveWindowPicture(display, window, argv[2], shrink)) {
            std::fprintf(stderr, "velmora_xdrive: no picture written to %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (command == "random" && argc == 4 && ParseInt(argv[2], 1, 86400, &a)) {
        char* end = nullptr;
        const unsigned long seed = std::strtoul(argv[3], &end, 10);
        if (end == argv[3] || *end != '\0') {
            return Usage();
        }
        RandomInput(display, a, static_cast<unsigned>(seed));
        return 0;
    }
    return Usage();
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "velmora_xdrive: cannot open the display \"%s\"\n",
                     std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
        return 1;
    }
    XSetErrorHandler(IgnoreXErrors);
    const int result = Run(display, argc, argv);
    XCloseDisplay(display);
    return result;
}
