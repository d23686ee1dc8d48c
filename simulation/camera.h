#pragma once
// The orbit camera: mouse, right stick and wheel turn and zoom an orbit around a pivot above
// the player's steering point; eye and focus follow their targets; the view is rebuilt.
#include "math/matrices.h"
#include "simulation/smoothed_point.h"

struct CameraOrbitRecord {
    float pitch = 1.5707964f; // polar angle of the view direction from +y, in [0.1, 3.0415926]
    float yaw = 1.5707964f;   // angle in the x-z plane from +x toward +z; unbounded
    float distance = 1.2f;    // >= 0; how far the eye stands behind the pivot
};

inline constexpr float MouseLookFactor = 0.005f;    // per count, times Settings.mSensibility
inline constexpr float ControllerLookFactor = 6.0f; // per second, times Settings.xSensibility
inline constexpr float ZoomFactor = 0.005f;         // per wheel or mouse count
inline constexpr double PitchUpperTest = 3.041592652099677;
inline constexpr float PitchUpperLimit = 3.0415926f;
inline constexpr float PitchLowerLimit = 0.1f;
inline constexpr float PivotHeight = 0.75f; // above PlayerPosition.current
inline constexpr float EyeLift = 0.6f;      // added to the eye for the view matrix only
inline constexpr double EyeSmoothingWobble = 0.9999999;
inline constexpr double FocusSmoothingWobble = 0.99999999;
inline constexpr double ResetFocusSmoothing = 0.99999;
inline constexpr float ResetDistance = 1.2f;

extern SmoothedPoint CameraEye;   // camera position before the eye lift
extern SmoothedPoint CameraFocus; // the point looked at, before the eye lift
extern bool FocusTracking;        // true: the camera step retargets the focus from the orbit
extern CameraOrbitRecord CameraOrbit;

// The camera's start, run right after the graphics stage: the targets where that stage's
// initial view looks from (0, 0, -1) and at (the origin), reached in one step; the current
// points stay at zero until the first camera step.
void StartCamera();
// The camera step: orbit, zoom, view reset, eye and focus, and SceneMatrices.view.
void UpdateCamera(double dt);
// Moves eye and focus toward their targets and takes MoveHeading from the view direction
// (0 when eye and focus coincide).
void AdvanceCamera(double dt);
