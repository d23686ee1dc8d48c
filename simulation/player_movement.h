#pragma once
// The player's steering point: moved in x and z by the direction keys and the left stick;
// the physics step places the player's body under it and hands the body's own motion back.
#include "simulation/smoothed_point.h"

inline constexpr float MoveSpeed = 1.0f;    // base speed, units per second
inline constexpr float WalkFactor = 4.0f;   // times MoveSpeed
inline constexpr float SprintFactor = 8.0f; // times MoveSpeed
inline constexpr float JumpImpulse = 50.0f; // adds 0.5 to the vertical speed of the 100 kg body
inline constexpr double PlayerSmoothing = 0.999999971;

// The steering point; its y is always the body's centre y less 1.
extern SmoothedPoint PlayerPosition;
// Radians; the direction the camera looks in: forward is (cos, 0, sin). Set by the camera
// step, used by the movement step of the next frame.
extern float MoveHeading;
// Set by a jump; cleared by the physics step while the steering point is below y = 0.
extern bool JumpLatch;

// The movement step: moves the steering target, applies a jump, and approaches the target.
void UpdatePlayerMovement(double dt);
// The player's start before the loop: the steering target at (0, 0, -3) with the smoothing
// -1.0 (which SetTarget reads as 1.0), so the first movement step reaches it.
void PlacePlayerAtStart();
