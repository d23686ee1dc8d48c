#pragma once
// Start-up stage 3: raw-input registration and the key bindings.
#include "platform/status.h"

// Registers the input devices, then binds the seven actions to their configured key codes
// (low 16 bits) under their fixed labels. The registration's status, stored in LastStatus
// too; 0 on success.
Status InitializeInput();
// Registers mouse, keyboard, game pad and joystick for the main window, then numbers the
// controller slots 0..3 and probes them. On failure logs the error line and returns its status.
Status RegisterInputDevices();
