/*
 * The pause sheet is drawn only in a frame where UpdateGameState returns true.
 */
#include "app/pause.h"

#include "graphics/pause_sheet.h"
#include "simulation/game_state.h"

void UpdatePause() {
    if (UpdateGameState()) {
        DrawPauseSheet();
    }
}
