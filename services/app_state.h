#pragma once
// Process-wide values of the application shell.
#include <cstdint>

#include "platform/status.h"
#include "platform/window.h"

enum GameStateValue : int32_t {
    GameStarting = 0, // the start-up stages are running
    Running = 18,     // the world moves
    Paused = 19,      // the world stands still; the window is dimmed
};

extern WindowHandle MainWindow; // null until created
extern Status LastStatus;       // status of the most recent start-up step
extern int32_t GameState;       // a GameStateValue
