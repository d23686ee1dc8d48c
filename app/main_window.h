#pragma once
// The one application window.
#include <cstdint>

#include "platform/window.h"

// Registers the window class and creates MainWindow from the settings.
void CreateMainWindow(InstanceHandle instance);
// Posts the quit message when the window is destroyed; everything else goes to the default.
intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
