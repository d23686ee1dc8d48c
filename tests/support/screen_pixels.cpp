/*
 * Reads one pixel of the root window on the X server named by DISPLAY, opening a fresh connection
 * for each call and closing it before returning.
 */
#include "support/screen_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool ReadScreenPixel(int x, int y, uint8_t rgb[3]) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image != nullptr) {
        const unsigned long value = XGetPixel(image, 0, 0);
        // Bits 16 to 23, 8 to 15 and 0 to 7 of the pixel value become red, green and blue;
        // 0x336699 gives 0x33, 0x66, 0x99.
        rgb[0] = static_cast<uint8_t>((value >> 16) & 0xFF);
        rgb[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
        rgb[2] = static_cast<uint8_t>(value & 0xFF);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return image != nullptr;
}
