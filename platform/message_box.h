#pragma once
// Modal message boxes with one OK button.
#include "platform/window.h"

inline constexpr int MessageBoxResultOk = 1;

// Shows a modal box over the owner (which may be null) and waits until it is closed. The
// caption and text also go to standard error, every time, so they reach the user where no
// box can be shown; the call then returns as if OK had been pressed.
int ShowMessageBox(WindowHandle owner, const wchar_t* text, const wchar_t* caption);
