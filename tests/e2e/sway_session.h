#pragma once
// A headless sway session for end-to-end tests on Wayland: its own runtime folder, one output
// of a given size on a red background, a virtual keyboard (US keymap) and pointer that live
// for the whole session, screenshots through grim and the window tree through swaymsg.
//
// sway refuses to run as root: under root the compositor runs as the unprivileged user
// "nobody" (the test itself, and the program under test, stay root and reach its socket).
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

struct SwaySession {
    pid_t pid = -1;
    std::string runtimeDir; // XDG_RUNTIME_DIR of the session
    std::string display;    // WAYLAND_DISPLAY
    std::string ipcSocket;  // SWAYSOCK
    std::string failure;    // why the session did not start
    std::string xDisplay;   // DISPLAY of the session's XWayland server, when it has one
    pid_t inputPid = -1;    // the virtual keyboard and pointer
    std::FILE* inputCommands = nullptr;
    std::FILE* inputReplies = nullptr;
};

// Starts sway and the virtual devices; false (with failure set) when the compositor cannot run.
// With xwayland, the session also has an X server beside it, as Wayland desktops have, open to
// the test's own user.
bool StartSway(SwaySession& session, int width, int height, bool xwayland = false);
void StopSway(SwaySession& session);
// The environment a client of the session needs ("NAME=value").
std::vector<std::string> SwayClientEnvironment(const SwaySession& session);

// Sends one command to the virtual devices (see wayland_input.cpp) and waits until the
// compositor has taken it; false when the devices are gone.
bool SendWaylandInput(SwaySession& session, const std::string& command);

// The window tree as swaymsg prints it (JSON).
std::string SwayTree(const SwaySession& session);

struct SwayWindow {
    bool found = false;
    long id = 0; // the compositor's node
    bool floating = false;
    int x = 0; // the window's inside on the output, in the output's logical units
    int y = 0;
    int width = 0;
    int height = 0;
    // How the window reached the compositor: "xdg_shell" for a Wayland client of its own,
    // "xwayland" for an X client of the session's X server.
    std::string shell;
    int frameTop = 0; // the top of the window's frame (its title bar) on the output
};
// The window of that title in the tree, waiting up to timeoutMs for it to be mapped.
SwayWindow WaitForSwayWindow(const SwaySession& session, const char* title, int timeoutMs);

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned> pixels; // 0xRRGGBB, row after row
    unsigned At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};
// The output's picture of a rectangle of the layout, through grim; empty when it fails.
Screenshot TakeScreenshot(const SwaySession& session, int x, int y, int width, int height);
