#pragma once
// Starting SDL's game-controller service, shared by the raw-input and gamepad services;
// backend-internal.
#include "platform/sdl_gl/sdl_video.h"

// The mapping file read from the working folder when the service starts: lines in the
// community's controller-mapping format that SDL reads ("GUID,name,a:b0,...,platform:Linux,"),
// so a controller SDL does not know can be given a layout without rebuilding.
inline constexpr const char* ControllerMappingFile = "gamecontrollerdb.txt";

// Starts the game-controller service (SDL counts the starts). Controllers are read whether or
// not a window has the focus, and their buttons are numbered by position (A at the bottom).
// The first start adds the mappings of the mapping file when one stands in the working
// folder; a missing, unreadable or malformed file changes nothing and never fails the start.
bool StartSdlControllers();
