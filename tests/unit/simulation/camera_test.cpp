// The orbit camera: look, zoom, clamps, view reset, smoothing and the view matrix.
#include <limits>

#include "simulation_fixture.h"

namespace {

using CameraTest = SimulationTest;

constexpr float Infinity = std::numeric_limits<float>::infinity();

struct OrbitCase {
    const char* name;
    float mSensibility, xSensibility;
    bool invertMouseX, invertMouseY, invertPadX, invertPadY;
    float dx, dy, dw;
    ButtonState rightButton;
    float rx, ry;
    double dt;
    CameraOrbitRecord start;
    CameraOrbitRecord expected;
};

constexpr CameraOrbitRecord Start{1.5707964f, 1.5707964f, 1.2f};

TEST_F(CameraTest, MouseStickAndWheelTurnAndZoomTheOrbit) {
    const OrbitCase cases[] = {
        {"100 counts right at 0.5",
         0.5f,
         1,
         false,
         false,
         false,
         false,
         100,
         0,
         0,
         Up,
         0,
         0,
         0.1,
         Start,
         {Start.pitch, Start.yaw - 0.25f, 1.2f}},
        {"mouse x inverted",
         0.5f,
         1,
         true,
         false,
         false,
         false,
         100,
         0,
         0,
         Up,
         0,
         0,
         0.1,
         Start,
         {Start.pitch, Start.yaw + 0.25f, 1.2f}},
        {"100 counts down",
         0.5f,
         1,
         false,
         false,
         false,
         false,
         0,
         100,
         0,
         Up,
         0,
         0,
         0.1,
         Start,
         {Start.pitch + 0.25f, Start.yaw, 1.2f}},
        {"mouse y inverted",
         0.5f,
         1,
         false,
         true,
         false,
         false,
         0,
         100,
         0,
         Up,
         0,
         0,
         0.1,
         Start,
         {Start.pitch - 0.25f, Start.yaw, 1.2f}},
        {"right stick right",
         1,
         1,
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         Up,
         1,
         0,
         0.1,
         Start,
         {Start.pitch, Start.yaw - 0.6f, 1.2f}},
        {"right stick right, inverted",
         1,
         1,
         false,
         false,
         true,
         false,
         0,
         0,
         0,
         Up,
         1,
         0,
         0.1,
         Start,
         {Start.pitch, Start.yaw + 0.6f, 1.2f}},
        {"right stick up",
         1,
         0.5f,
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         Up,
         0,
         1,
         0.1,
         Start,
         {Start.pitch - 0.3f, Start.yaw, 1.2f}},
        {"right stick up, inverted",
         1,
         0.5f,
         false,
         false,
         false,
         true,
         0,
         0,
         0,
         Up,
         0,
         1,
         0.1,
         Start,
         {Start.pitch + 0.3f, Start.yaw, 1.2f}},
        {"stick and mouse add up",
         0.5f,
         1,
         false,
         false,
         false,
         false,
         100,
         0,
         0,
         Up,
         1,
         0,
         0.1,
         Start,
         {Start.pitch, Start.yaw - 0.85f, 1.2f}},
        {"one wheel notch forward",
         1,
         1,
         false,
         false,
         false,
         false,
         0,
         0,
         120,
         Up,
         0,
         0,
         0.1,
         Start,
         {Start.pitch, Start.yaw, 0.6f}},
        {"one wheel notch back",
         1,
         1,
         false,
         false,
         false,
         false,
         0,
         0,
         -120,
         Up,
         0,
         0,
         0.1,
         Start,
         {Start.pitch, Start.yaw, 1.8f}},
        {"wheel never below 0",
         1,
         1,
         false,
         false,
         false,
         false,
         0,
         0,
         120,
         Up,
         0,
         0,
         0.1,
         {Start.pitch, Start.yaw, 0.3f},
         {Start.pitch, Start.yaw, 0.0f}},
        {"right button zooms, no turn",
         0.5f,
         1,
         false,
         false,
         false,
         false,
         100,
         100,
         0,
         Held,
         1,
         1,
         0.1,
         Start,
         {Start.pitch, Start.yaw, 1.7f}},
        {"right button in its press frame",
         0.5f,
         1,
         false,
         false,
         false,
         false,
         100,
         100,
         0,
         Pressed,
         1,
         1,
         0.1,
         Start,
         {Start.pitch, Start.yaw, 1.7f}},
        {"right button in its release frame",
         0.5f,
         1,
         false,
         false,
         false,
         false,
         100,
         100,
         0,
         Released,
         1,
         1,
         0.1,
         Start,
         {Start.pitch, Start.yaw, 1.7f}},
        {"right-button zoom never below 0",
         0.5f,
         1,
         false,
         false,
         false,
         false,
         0,
         -1000,
         0,
         Held,
         0,
         0,
         0.1,
         Start,
         {Start.pitch, Start.yaw, 0.0f}},
        {"right-button zoom and wheel",
         1,
         1,
         false,
         false,
         false,
         false,
         0,
         100,
         120,
         Held,
         0,
         0,
         0.1,
         Start,
         {Start.pitch, Start.yaw, 1.1f}},
        {"pitch clamps at the top",
         0.5f,
         1,
         false,
         false,
         false,
         false,
         0,
         100,
         0,
         Up,
         0,
         0,
         0.1,
         {3.0f, 0.0f, 1.2f},
         {3.0415926f, 0.0f, 1.2f}},
        {"pitch clamps at the bottom",
         0.5f,
         1,
         false,
         false,
         false,
         false,
         0,
         -100,
         0,
         Up,
         0,
         0,
         0.1,
         {0.2f, 0.0f, 1.2f},
         {0.1f, 0.0f, 1.2f}},
        {"a stick flick cannot pass the top",
         1,
         10,
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         Up,
         0,
         -1,
         1.0,
         Start,
         {3.0415926f, Start.yaw, 1.2f}},
        {"sensitivities 0 do not turn", 0, 0, false, false, false, false, 100, 100, 0, Up, 1, 1,
         0.1, Start, Start},
        {"negative sensitivity turns the other way",
         -0.5f,
         -1,
         false,
         false,
         false,
         false,
         100,
         0,
         0,
         Up,
         1,
         0,
         0.1,
         Start,
         {Start.pitch, Start.yaw + 0.85f, 1.2f}},
        {"dt 0: the stick does not turn", 1, 1, false, false, false, false, 0, 0, 0, Up, 1, 1, 0.0,
         Start, Start},
        {"infinite sensitivities keep the orbit", Infinity, Infinity, false, false, false, false,
         100, 0, 0, Up, 0, 1, 0.0, Start, Start},
    };
    for (const OrbitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings.mSensibility = c.mSensibility;
        Settings.xSensibility = c.xSensibility;
        Settings.InvertMouseXAxis = c.invertMouseX;
        Settings.InvertMouseYAxis = c.invertMouseY;
        Settings.InvertControllerXAxis = c.invertPadX;
        Settings.InvertControllerYAxis = c.invertPadY;
        MouseMotion.X.Delta = c.dx;
        MouseMotion.Y.Delta = c.dy;
        MouseMotion.Wheel.Delta = c.dw;
        RightButton().state = c.rightButton;
        Pad().rightX.Delta = c.rx;
        Pad().rightY.Delta = c.ry;
        CameraOrbit = c.start;

        UpdateCamera(c.dt);

        EXPECT_NEAR(CameraOrbit.pitch, c.expected.pitch, 1e-5f);
        EXPECT_NEAR(CameraOrbit.yaw, c.expected.yaw, 1e-5f);
        EXPECT_NEAR(CameraOrbit.distance, c.expected.distance, 1e-5f);
        EXPECT_TRUE(IsFinite(SceneMatrices.view));
        EXPECT_TRUE(IsFinite(CameraEye.current));
        EXPECT_TRUE(IsFinite(CameraFocus.current));
        EXPECT_TRUE(std::isfinite(MoveHeading));
    }
}

TEST_F(CameraTest, EyeStandsBehindThePivotAndTheFocusAheadAlongTheView) {
    PlayerPosition.current = {1.0f, -0.7f, 2.0f};
    UpdateCamera(1.0 / 60.0);

    // Pitch and yaw pi/2: looking along +z; m = 1.2^2 + 1 = 2.44.
    const Float3 pivot{1.0f, 0.05f, 2.0f};
    EXPECT_NEAR(CameraFocus.current.x, pivot.x, 1e-5f);
    EXPECT_NEAR(CameraFocus.current.y, pivot.y, 1e-5f);
    EXPECT_NEAR(CameraFocus.current.z, pivot.z + 2.44f, 1e-5f);
    EXPECT_NEAR(CameraEye.current.x, pivot.x, 1e-5f);
    EXPECT_NEAR(CameraEye.current.y, pivot.y, 1e-5f);
    EXPECT_NEAR(CameraEye.current.z, pivot.z - 2.928f, 1e-5f);
    EXPECT_NEAR(MoveHeading, 1.5707964f, 1e-6f);

    // The lifted eye is the view's origin; the lifted focus lies straight ahead on +z.
    const Float3 eye = CameraEye.current + Float3{0.0f, 0.6f, 0.0f};
    const Float4 origin = TransformRow({eye.x, eye.y, eye.z, 1.0f}, SceneMatrices.view);
    EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.z, 0.0f, 1e-5f);
    const Float3 focus = CameraFocus.current + Float3{0.0f, 0.6f, 0.0f};
    const Float4 ahead = TransformRow({focus.x, focus.y, focus.z, 1.0f}, SceneMatrices.view);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.z, 2.44f + 2.928f, 1e-4f);
    // Left-handed: looking along +z, world +x is to the right of the view.
    const Float4 right = TransformRow({eye.x + 1.0f, eye.y, eye.z, 1.0f}, SceneMatrices.view);
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);
}

TEST_F(CameraTest, WithoutWobbleEyeAndFocusJumpWithItTheyGlide) {
    for (bool wobble : {false, true}) {
        SCOPED_TRACE(wobble);
        Settings.CameraWobble = wobble;
        CameraEye.current = {};
        CameraFocus.current = {};
        UpdateCamera(1.0 / 60.0);
        const bool eyeArrived =
            CameraEye.current.z == CameraEye.target.z && CameraEye.current.y == CameraEye.target.y;
        const bool focusArrived = CameraFocus.current.z == CameraFocus.target.z &&
                                  CameraFocus.current.y == CameraFocus.target.y;
        EXPECT_EQ(eyeArrived, !wobble);
        EXPECT_EQ(focusArrived, !wobble);
        EXPECT_EQ(CameraEye.smoothing, wobble ? 0.9999999 : 1.0);
        EXPECT_EQ(CameraFocus.smoothing, wobble ? 0.99999999 : 1.0);
        if (wobble) {
            // Part of the way, toward the target.
            EXPECT_LT(CameraEye.current.z, 0.0f);
            EXPECT_GT(CameraEye.current.z, CameraEye.target.z);
        }
    }
}

TEST_F(CameraTest, AFrameWithoutTimeLeavesEyeAndFocusWhereTheyAre) {
    CameraEye.current = {0.5f, 0.25f, -1.0f};
    CameraFocus.current = {0.0f, 1.0f, 2.0f};
    UpdateCamera(0.0);
    EXPECT_EQ(CameraEye.current.x, 0.5f);
    EXPECT_EQ(CameraEye.current.z, -1.0f);
    EXPECT_EQ(CameraFocus.current.y, 1.0f);
    EXPECT_EQ(CameraFocus.current.z, 2.0f);
}

struct ResetFrame {
    ButtonState middle;
    ButtonState rightStick;
    bool focusReset;     // focus target at the origin, smoothing 0.99999
    bool trackingAfter;  // FocusTracking after the frame
    float distanceAfter; // orbit distance after the frame
};

TEST_F(CameraTest, ViewResetRunsFromTheFirstHeldFrameUntilTheButtonIsReleased) {
    struct Sequence {
        const char* name;
        std::vector<ResetFrame> frames;
    };
    const Sequence sequences[] = {
        {"middle button press, hold, release",
         {{Pressed, Up, false, true, 2.0f},
          {Held, Up, true, false, 1.2f},
          {Held, Up, true, false, 1.2f},
          {Released, Up, true, true, 1.2f},
          {Up, Up, false, true, 1.2f}}},
        {"right stick click held",
         {{Up, Pressed, false, true, 2.0f},
          {Up, Held, true, false, 1.2f},
          {Up, Released, true, true, 1.2f},
          {Up, Up, false, true, 1.2f}}},
        {"a click within one frame never resets",
         {{Released, Up, false, true, 2.0f}, {Up, Up, false, true, 2.0f}}},
    };
    Settings.CameraWobble = true;
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        FocusTracking = true;
        CameraOrbit.distance = 2.0f;
        int index = 0;
        for (const ResetFrame& f : s.frames) {
            SCOPED_TRACE(index++);
            MiddleButton().state = f.middle;
            Pad().records[RightStickButton].state = f.rightStick;
            UpdateCamera(1.0 / 60.0);
            const Float3 t = CameraFocus.target;
            EXPECT_EQ(t.x == 0.0f && t.y == 0.0f && t.z == 0.0f, f.focusReset);
            EXPECT_EQ(CameraFocus.smoothing, f.focusReset ? 0.99999 : 0.99999999);
            EXPECT_EQ(FocusTracking, f.trackingAfter);
            EXPECT_FLOAT_EQ(CameraOrbit.distance, f.distanceAfter);
        }
    }
}

TEST_F(CameraTest, CoincidentEyeAndFocusGiveHeadingZeroAndAFiniteView) {
    const Float3 point{1.0f, 2.0f, 3.0f};
    CameraEye = {point, point, 1.0};
    CameraFocus = {point, point, 1.0};
    MoveHeading = 2.0f;
    AdvanceCamera(1.0 / 60.0);
    EXPECT_EQ(MoveHeading, 0.0f);

    const Matrix4 view =
        BuildViewMatrix(point, CameraFocus.current - CameraEye.current, Float3{0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(IsFinite(view));
}

} // namespace
