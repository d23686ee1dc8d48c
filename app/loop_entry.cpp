/*
 * Puts the player, the camera's tracking and the game state at their loop-start values.
 */
#include "app/loop_entry.h"

#include "services/app_state.h"
#include "simulation/camera.h"
#include "simulation/player_movement.h"

void SetLoopEntryValues() {
    PlacePlayerAtStart();
    FocusTracking = true;
    GameState = Running;
}
