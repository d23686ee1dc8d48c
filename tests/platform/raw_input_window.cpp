/*
 * Registers a window class whose procedure only defers to the default one, creates and shows a
 * window of that class, then registers mouse and keyboard raw input to it; any failing step
 * returns null.
 */
#include "platform/raw_input_window.h"

#include "platform/raw_input.h"

namespace {
intptr_t TestWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefaultWindowProcedure(window, message, wParam, lParam);
}
} // namespace

WindowHandle OpenRawInputWindow() {
    WindowClassDesc windowClass;
    windowClass.name = L"InputTestClass";
    windowClass.procedure = TestWindowProc;
    if (!RegisterWindowClass(windowClass)) {
        return nullptr;
    }
    WindowDesc desc;
    // Must match the name registered above, or creation finds no class.
    desc.className = L"InputTestClass";
    desc.title = L"Input test";
    desc.x = 50;
    desc.y = 50;
    desc.width = 320;
    desc.height = 240;
    WindowHandle window = CreatePlatformWindow(desc);
    if (window == nullptr) {
        return nullptr;
    }
    ShowPlatformWindow(window, ShowCommandNormal);
    const RawInputDevice devices[2] = {
        {RawUsagePageGenericDesktop, RawUsageMouse, RawDeviceNoLegacy, window},
        {RawUsagePageGenericDesktop, RawUsageKeyboard, 0, window}};
    if (!RegisterRawDevices(devices, 2, sizeof(RawInputDevice))) {
        // A failed registration leaves no window behind, though the class stays registered.
        DestroyPlatformWindow(window);
        return nullptr;
    }
    return window;
}
