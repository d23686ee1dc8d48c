#pragma once
// The debug console: the terminal on standard output, written to without buffering.
#include "platform/status.h"

// Prepares standard output for console writing; false when there is nothing to write to
// (standard output closed), and then there is no console.
bool OpenConsole();
// Writes a wide text as it is (UTF-8 on the terminal). Returns 0 or the failure's status.
Status WriteConsoleText(const wchar_t* text);
// Moves the console's own window where the platform has one; a terminal has none.
void PlaceConsoleWindow(int32_t x, int32_t y);
