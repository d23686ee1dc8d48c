/*
 * Turns this frame's direction keys, sprint key or B button and left stick into a horizontal step
 * of the player's steering target, relative to MoveHeading, then lets the smoothed point approach
 * that target. A jump sends one upward impulse straight to the player's body and sets JumpLatch,
 * so no further jump is applied until the physics step clears it.
 */
#include "simulation/player_movement.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>

#include "input/input_state.h"
#include "simulation/physics_world.h"

SmoothedPoint PlayerPosition;
float MoveHeading = 0.0f;
bool JumpLatch = false;

void UpdatePlayerMovement(double dt) {
    const ControllerSlot& pad = ControllerSlots[0];
    float speed = MoveSpeed * WalkFactor;
    if (IsDown(ActionBindings.kSprint) || IsDown(*pad.buttons[BButton])) {
        speed = MoveSpeed * SprintFactor;
    }

    // At heading 0, c = 1 and s = 0: forward is (1, 0, 0), left (0, 0, 1) and right (0, 0, -1).
    const auto c = static_cast<float>(std::cos(static_cast<double>(MoveHeading)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(MoveHeading)));
    Float3 v{};
    if (IsDown(ActionBindings.kForward)) {
        v = v + Float3{c, 0.0f, s};
    }
    if (IsDown(ActionBindings.kBackward)) {
        v = v + Float3{-c, 0.0f, -s};
    }
    if (IsDown(ActionBindings.kLeft)) {
        v = v + Float3{-s, 0.0f, c};
    }
    if (IsDown(ActionBindings.kRight)) {
        v = v + Float3{s, 0.0f, -c};
    }
    const float lx = pad.leftX.Delta;
    const float ly = pad.leftY.Delta;
    // Stick y pushes along the heading and stick x pushes to the right, matching the kForward and
    // kRight vectors.
    v = v + Float3{c * ly + s * lx, 0.0f, s * ly - c * lx};

    // Only longer vectors are cut to 1: a stick pushed part of the way moves slower.
    const float length = Length(v);
    // At heading 0, forward plus left gives (1, 0, 1) of length 1.414, which becomes (0.707, 0,
    // 0.707).
    if (length > 1.0f) {
        v = {v.x / length, v.y / length, v.z / length};
    }

    // Walking (4 units per second) with v of length 1 and dt = 0.5 moves the target 2 units.
    PlayerPosition.target = PlayerPosition.target + v * speed * static_cast<float>(dt);
    PlayerPosition.smoothing = PlayerSmoothing;

    if (IsDown(ActionBindings.kJump) && !JumpLatch) {
        JumpLatch = true;
        // PlayerBody is null until LoadPhysics, so this needs the physics world to be loaded.
        PlayerBody->body->applyCentralImpulse(btVector3(0.0f, JumpImpulse, 0.0f));
    }

    ApproachTarget(PlayerPosition, dt);
}

void PlacePlayerAtStart() {
    SetTarget(PlayerPosition, 0.0f, 0.0f, -3.0f, -1.0);
}
