/*
 * Keeps the marker's angle and, in each running frame, moves its physics body to match it.
 */
#include "simulation/marker.h"

#include "simulation/physics_world.h"

float MarkerAngle = 0.0f;

namespace {
constexpr double QuarterTurn = 1.5707963267948966; // radians a second
constexpr double FullTurn = 6.283185307179586;
} // namespace

float NextMarkerAngle(float angle, double delta, bool running) {
    if (running) {
        angle = static_cast<float>(static_cast<double>(angle) + delta * QuarterTurn);
    }
    // Example: angle 6.2 with delta 0.1 gives 6.357, which is at least 2π, so the angle becomes 0.
    return static_cast<double>(angle) >= FullTurn ? 0.0f : angle;
}

Matrix4 MarkerWorldMatrix() {
    return MatrixMultiply(MatrixTranslation(0.0f, 0.5f, 0.0f), MatrixRotationY(MarkerAngle));
}

void TurnMarker(double dt) {
    MarkerAngle = NextMarkerAngle(MarkerAngle, dt, true);
    // The size check skips the placement while the body list does not yet reach the marker's
    // index.
    if (PhysicsBodies.size() > MarkerBodyIndex) {
        PlaceBody(*PhysicsBodies[MarkerBodyIndex], MarkerWorldMatrix());
    }
}
