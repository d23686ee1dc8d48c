/*
 * Turns mouse, wheel and right-stick deltas into an orbit around a pivot above the player. It then
 * sets the eye and focus targets from that orbit, moves both toward them and rebuilds the view
 * matrix. The orbit, both smoothed points and FocusTracking carry over between frames; holding the
 * view-reset button overrides the focus target and the distance. AdvanceCamera leaves MoveHeading
 * for movement.
 */
#include "simulation/camera.h"

#include <cmath>

#include "input/input_state.h"
#include "services/mouse_motion.h"
#include "services/settings.h"
#include "simulation/player_movement.h"

SmoothedPoint CameraEye;
SmoothedPoint CameraFocus;
bool FocusTracking = true;
CameraOrbitRecord CameraOrbit;

namespace {
float Sign(bool inverted) {
    return inverted ? -1.0f : 1.0f;
}

float Cos(float angle) {
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

float Sin(float angle) {
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

// An angle that a non-finite sensitivity would make infinite or NaN keeps its value.
void Turn(float& angle, float turned) {
    if (std::isfinite(turned)) {
        angle = turned;
    }
}
} // namespace

void StartCamera() {
    CameraEye.target = Float3{0.0f, 0.0f, -1.0f};
    CameraFocus.target = Float3{0.0f, 0.0f, 0.0f};
    CameraEye.smoothing = 1.0;
    CameraFocus.smoothing = 1.0;
}

void UpdateCamera(double dt) {
    const float km = Settings.mSensibility * MouseLookFactor;
    // Mouse counts are already a per-frame amount, so only the stick rate is scaled by dt; with
    // sensitivity 0.5, 10 counts turn the yaw by 10 × 0.5 × 0.005 = 0.025 radians.
    const float kc = Settings.xSensibility * ControllerLookFactor * static_cast<float>(dt);
    const float sMX = Sign(Settings.InvertMouseXAxis);
    const float sMY = Sign(Settings.InvertMouseYAxis);
    const float sCX = Sign(Settings.InvertControllerXAxis);
    const float sCY = Sign(Settings.InvertControllerYAxis);
    const float dx = MouseMotion.X.Delta;
    const float dy = MouseMotion.Y.Delta;
    const float dw = MouseMotion.Wheel.Delta;
    const ControllerSlot& pad = ControllerSlots[0];
    const float rx = pad.rightX.Delta;
    const float ry = pad.rightY.Delta;

    float d = 0.0f;
    if (MouseButtons[2]->state == Up) {
        // Look mode.
        Turn(CameraOrbit.yaw, CameraOrbit.yaw - (rx * kc * sCX + dx * km * sMX));
        Turn(CameraOrbit.pitch, CameraOrbit.pitch + (dy * km * sMY - ry * kc * sCY));
        d = CameraOrbit.distance;
    } else {
        // Zoom mode: the right button is down; the view does not turn.
        d = CameraOrbit.distance + dy * ZoomFactor;
    }
    // The wheel zooms in either mode: distance 1.2 with a wheel delta of 120 gives 1.2 − 0.6 =
    // 0.6, and anything below 0 becomes 0.
    CameraOrbit.distance = d - dw * ZoomFactor;
    if (CameraOrbit.distance < 0.0f) {
        CameraOrbit.distance = 0.0f;
    }

    // Keeps the pitch in [0.1, 3.0415926], so sin(pitch) never reaches 0 and the eye never stands
    // straight above or below the pivot.
    if (static_cast<double>(CameraOrbit.pitch) >= PitchUpperTest) {
        CameraOrbit.pitch = PitchUpperLimit;
    } else if (CameraOrbit.pitch <= PitchLowerLimit) {
        CameraOrbit.pitch = PitchLowerLimit;
    }

    // The direction's length is distance² + 1: with distance 1.2 and pitch and yaw at π/2 it is
    // about (0, 0, 2.44), so the focus sits 2.44 ahead of the pivot and the eye 2.93 behind it.
    const float m = CameraOrbit.distance * CameraOrbit.distance + 1.0f;
    const float sinPitch = Sin(CameraOrbit.pitch);
    const Float3 direction{Cos(CameraOrbit.yaw) * m * sinPitch, Cos(CameraOrbit.pitch) * m,
                           Sin(CameraOrbit.yaw) * m * sinPitch};
    const Float3 pivot = PlayerPosition.current + Float3{0.0f, PivotHeight, 0.0f};

    // Read before the reset test, so in the frame after a reset ends the focus is not yet
    // retargeted and only FocusTracking is restored.
    const bool tracking = FocusTracking;
    if (tracking) {
        CameraFocus.target = pivot + direction;
        CameraFocus.smoothing = Settings.CameraWobble ? FocusSmoothingWobble : 1.0;
    }
    CameraEye.target = pivot - direction * CameraOrbit.distance;
    CameraEye.smoothing = Settings.CameraWobble ? EyeSmoothingWobble : 1.0;

    // View reset: from the first frame the button reads Held, not in its press frame.
    if (MouseButtons[1]->state == Held || pad.buttons[RightStickButton]->state == Held) {
        // While the button is held, the focus target is the origin in every frame and the distance
        // snaps back to 1.2; the eye target above already used the old distance.
        CameraFocus.target = {};
        FocusTracking = false;
        CameraFocus.smoothing = ResetFocusSmoothing;
        CameraOrbit.distance = ResetDistance;
    } else if (!tracking) {
        FocusTracking = true;
    }

    AdvanceCamera(dt);
    // Only the eye is lifted; the look direction stays focus minus the unlifted eye, so the lift
    // moves the view without tilting it.
    SceneMatrices.view =
        BuildViewMatrix(CameraEye.current + Float3{0.0f, EyeLift, 0.0f},
                        CameraFocus.current - CameraEye.current, Float3{0.0f, 1.0f, 0.0f});
}

void AdvanceCamera(double dt) {
    ApproachTarget(CameraEye, dt);
    ApproachTarget(CameraFocus, dt);
    // Example: a direction of (0, 0, 1) gives MoveHeading = atan2(1, 0) = π/2.
    const Float3 dir = Normalize(CameraFocus.current - CameraEye.current);
    MoveHeading =
        static_cast<float>(std::atan2(static_cast<double>(dir.z), static_cast<double>(dir.x)));
}
