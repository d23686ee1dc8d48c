/*
 * Runs the four simulation steps of one frame in a fixed order, all with the same dt.
 */
#include "simulation/simulation_step.h"

#include "simulation/camera.h"
#include "simulation/marker.h"
#include "simulation/physics_step.h"
#include "simulation/player_movement.h"

void StepSimulation(double dt) {
    UpdatePlayerMovement(dt);
    UpdateCamera(dt);
    StepPhysics(dt);
    TurnMarker(dt);
}
