/*
 * Turns only the Pressed edge of Escape into a Running and Paused toggle; every other GameState
 * passes unchanged and undimmed.
 */
#include "simulation/game_state.h"

#include "input/input_state.h"
#include "services/app_state.h"

bool UpdateGameState() {
    const bool pressed = EscapeKey.state == Pressed;
    if (GameState == Running) {
        if (pressed) {
            GameState = Paused;
        }
        return false;
    }
    if (GameState == Paused) {
        if (pressed) {
            GameState = Running;
        }
        return true;
    }
    return false;
}
