#pragma once
// The physics step: places the player's body under the steering point, steps the world and
// hands the body's own displacement (falling, jumping, being pushed) back to the steering point.

inline constexpr int PhysicsMaxSubSteps = 10;
inline constexpr float PhysicsFixedSubStep = 1.0f / 240.0f; // seconds

void StepPhysics(double dt);
