#pragma once
// A private X server for tests that need a display: Xvfb on a display number it picks
// itself, made the process's DISPLAY.

struct XvfbDisplay {
    int pid = 0;
    int number = -1;
};

// Starts Xvfb with one screen of the given size (24-bit colour) and waits until it accepts
// clients; false when it cannot be started.
bool StartXvfb(XvfbDisplay& display, int width, int height);
// Ends the server started by StartXvfb and waits for it.
void StopXvfb(XvfbDisplay& display);
