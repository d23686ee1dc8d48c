#pragma once
// Raw keyboard, mouse and controller reports become button states and mouse-motion totals.
#include "input/input_state.h"
#include "platform/raw_input.h"
#include "platform/status.h"
#include "platform/window.h"

// Reads the report whose handle is the input message's lParam and hands it on by its type:
// keyboard and mouse reports to their handlers (a mouse report also raises the MouseMotion
// totals), a HID report polls the four controller slots. 0, or the read's error status when
// the report cannot be read in full; then nothing changes.
Status HandleRawInput(const WindowMessage& message);
// Key-down presses and key-up releases every keyboard record of the report's virtual key;
// system-key messages change nothing.
void HandleKeyboardInput(const RawKeyboardReport& report);
// Presses every mouse record whose press flag the report carries, else releases it when the
// report carries its release flag.
void HandleMouseButtons(const RawMouseReport& report);
