/*
 * Wraps one file-scope Xvfb server: starting it points this process's DISPLAY at it, and pointer
 * moves and pixel reads go through its display connection, doing nothing or returning false while
 * that connection is null.
 */
#include "gpu/test_display.h"

#include <cstdlib>

#include "e2e/e2e_harness.h"

namespace {
XvfbServer Server;
} // namespace

bool StartTestDisplay(int width, int height) {
    if (!StartXvfb(Server, width, height)) {
        return false;
    }
    // Overwrites any inherited DISPLAY, so X connections opened afterwards reach this server.
    setenv("DISPLAY", DisplayName(Server).c_str(), 1);
    return true;
}

void StopTestDisplay() {
    StopXvfb(Server);
}

void MoveTestPointerBy(int dx, int dy) {
    if (Server.display != nullptr) {
        MovePointerBy(Server.display, dx, dy);
    }
}

bool ReadScreenPixel(int x, int y, uint8_t rgb[3]) {
    if (Server.display == nullptr) {
        return false;
    }
    const unsigned colour = ReadPixel(Server.display, DefaultRootWindow(Server.display), x, y);
    // The packed colour keeps red in bits 16 to 23, green in 8 to 15, blue in 0 to 7.
    rgb[0] = static_cast<uint8_t>((colour >> 16) & 0xFF);
    rgb[1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
    rgb[2] = static_cast<uint8_t>(colour & 0xFF);
    return true;
}
