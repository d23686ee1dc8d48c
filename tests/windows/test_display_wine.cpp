// The test display of the Windows build: under Wine the X server is the one that
// tests/windows/run-under-wine starts for the program (VELMORA_TEST_SCREEN), so nothing is
// started here; the screen is read through GDI, as a Windows program reads it.
#include "gpu/test_display.h"

#include <windows.h>

bool StartTestDisplay(int width, int height) {
    return GetSystemMetrics(SM_CXSCREEN) == width && GetSystemMetrics(SM_CYSCREEN) == height;
}

void StopTestDisplay() {}

bool ReadScreenPixel(int x, int y, uint8_t rgb[3]) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    if (colour == CLR_INVALID) {
        return false;
    }
    rgb[0] = GetRValue(colour);
    rgb[1] = GetGValue(colour);
    rgb[2] = GetBValue(colour);
    return true;
}
