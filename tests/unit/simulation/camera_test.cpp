// The orbit camera: look, zoom, clamps, view reset, smoothing and the view matrix.
#include <limits>

#include "simulation_fixture.h"

namespace {

using CameraTest = SimulationTest;

// Infinite sensitivities in the table check that a non-finite turn leaves pitch and yaw as they
// were.
constexpr float Infinity = std::numeric_limits<float>::infinity();

// Pitch and yaw pi/2 at distance 1.2, the orbit each case starts from unless it sets its own
// start.
constexpr CameraOrbitRecord Start{1.5707964f, 1.5707964f, 1.2f};

// One camera step from `start`; the fields a case leaves out take these defaults.
struct OrbitCase {
    const char* name = "";
    // Mouse scale: 100 counts at 0.5 turn 0.25 rad, so each count turns 0.005 times this value. It
    // does not scale the stick or the right-button zoom: dy 100 with the right button held adds
    // 0.5 at both 0.5 and 1.
    float mSensibility = 0.5f;
    // Stick scale: a full deflection for dt 0.1 turns 0.6 rad at 1, which is 6 rad per second
    // times this value, and 0.3 at 0.5.
    float xSensibility = 1.0f;
    bool invertMouseX = false;
    bool invertMouseY = false;
    bool invertPadX = false;
    bool invertPadY = false;
    float dx = 0.0f; // mouse deltas
    float dy = 0.0f;
    float dw = 0.0f;
    ButtonState rightButton = Up;
    float rx = 0.0f; // right stick deltas
    float ry = 0.0f;
    // The stick's turn is multiplied by dt and the mouse's is not, so dt 0 only stops the stick.
    double dt = 0.1;
    CameraOrbitRecord start = Start;
    CameraOrbitRecord expected;
};

TEST_F(CameraTest, MouseStickAndWheelTurnAndZoomTheOrbit) {
    const OrbitCase cases[] = {
        {.name = "100 counts right at 0.5",
         .dx = 100,
         .expected = {Start.pitch, Start.yaw - 0.25f, 1.2f}},
        {.name = "mouse x inverted",
         .invertMouseX = true,
         .dx = 100,
         .expected = {Start.pitch, Start.yaw + 0.25f, 1.2f}},
        {.name = "100 counts down", .dy = 100, .expected = {Start.pitch + 0.25f, Start.yaw, 1.2f}},
        {.name = "mouse y inverted",
         .invertMouseY = true,
         .dy = 100,
         .expected = {Start.pitch - 0.25f, Start.yaw, 1.2f}},
        {.name = "right stick right",
         .mSensibility = 1,
         .rx = 1,
         .expected = {Start.pitch, Start.yaw - 0.6f, 1.2f}},
        {.name = "right stick right, inverted",
         .mSensibility = 1,
         .invertPadX = true,
         .rx = 1,
         .expected = {Start.pitch, Start.yaw + 0.6f, 1.2f}},
        {.name = "right stick up",
         .mSensibility = 1,
         .xSensibility = 0.5f,
         .ry = 1,
         .expected = {Start.pitch - 0.3f, Start.yaw, 1.2f}},
        {.name = "right stick up, inverted",
         .mSensibility = 1,
         .xSensibility = 0.5f,
         .invertPadY = true,
         .ry = 1,
         .expected = {Start.pitch + 0.3f, Start.yaw, 1.2f}},
        {.name = "stick and mouse add up",
         .dx = 100,
         .rx = 1,
         .expected = {Start.pitch, Start.yaw - 0.85f, 1.2f}},
        {.name = "one wheel notch forward",
         .mSensibility = 1,
         .dw = 120,
         .expected = {Start.pitch, Start.yaw, 0.6f}},
        {.name = "one wheel notch back",
         .mSensibility = 1,
         .dw = -120,
         .expected = {Start.pitch, Start.yaw, 1.8f}},
        {.name = "wheel never below 0",
         .mSensibility = 1,
         .dw = 120,
         .start = {Start.pitch, Start.yaw, 0.3f},
         .expected = {Start.pitch, Start.yaw, 0.0f}},
        {.name = "right button zooms, no turn",
         .dx = 100,
         .dy = 100,
         .rightButton = Held,
         .rx = 1,
         .ry = 1,
         .expected = {Start.pitch, Start.yaw, 1.7f}},
        {.name = "right button in its press frame",
         .dx = 100,
         .dy = 100,
         .rightButton = Pressed,
         .rx = 1,
         .ry = 1,
         .expected = {Start.pitch, Start.yaw, 1.7f}},
        {.name = "right button in its release frame",
         .dx = 100,
         .dy = 100,
         .rightButton = Released,
         .rx = 1,
         .ry = 1,
         .expected = {Start.pitch, Start.yaw, 1.7f}},
        {.name = "right-button zoom never below 0",
         .dy = -1000,
         .rightButton = Held,
         .expected = {Start.pitch, Start.yaw, 0.0f}},
        {.name = "right-button zoom and wheel",
         .mSensibility = 1,
         .dy = 100,
         .dw = 120,
         .rightButton = Held,
         .expected = {Start.pitch, Start.yaw, 1.1f}},
        {.name = "pitch clamps at the top",
         .dy = 100,
         .start = {3.0f, 0.0f, 1.2f},
         .expected = {3.0415926f, 0.0f, 1.2f}},
        {.name = "pitch just past the top clamps",
         .dy = 20,
         .start = {3.0f, 0.0f, 1.2f},
         .expected = {3.0415926f, 0.0f, 1.2f}},
        {.name = "pitch just short of the top stays",
         .dy = 16,
         .start = {3.0f, 0.0f, 1.2f},
         .expected = {3.04f, 0.0f, 1.2f}},
        {.name = "pitch clamps at the bottom",
         .dy = -100,
         .start = {0.2f, 0.0f, 1.2f},
         .expected = {0.1f, 0.0f, 1.2f}},
        {.name = "a stick flick cannot pass the top",
         .mSensibility = 1,
         .xSensibility = 10,
         .ry = -1,
         .dt = 1.0,
         .expected = {3.0415926f, Start.yaw, 1.2f}},
        {.name = "sensitivities 0 do not turn",
         .mSensibility = 0,
         .xSensibility = 0,
         .dx = 100,
         .dy = 100,
         .rx = 1,
         .ry = 1,
         .expected = Start},
        {.name = "negative sensitivity turns the other way",
         .mSensibility = -0.5f,
         .xSensibility = -1,
         .dx = 100,
         .rx = 1,
         .expected = {Start.pitch, Start.yaw + 0.85f, 1.2f}},
        {.name = "dt 0: the stick does not turn",
         .mSensibility = 1,
         .rx = 1,
         .ry = 1,
         .dt = 0.0,
         .expected = Start},
        {.name = "infinite sensitivities keep the orbit",
         .mSensibility = Infinity,
         .xSensibility = Infinity,
         .dx = 100,
         .ry = 1,
         .dt = 0.0,
         .expected = Start},
    };
    // Only the fields listed here are reset per case. The eye, focus and player position carry
    // over from the previous case, so the finiteness checks also cover a camera that has already
    // moved.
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
        // The orbit is restored last so each case's expectation is measured from its own start.
        CameraOrbit = c.start;

        UpdateCamera(c.dt);

        EXPECT_NEAR(CameraOrbit.pitch, c.expected.pitch, 1e-5f);
        EXPECT_NEAR(CameraOrbit.yaw, c.expected.yaw, 1e-5f);
        EXPECT_NEAR(CameraOrbit.distance, c.expected.distance, 1e-5f);
        // Even where the orbit is rejected or clamped, the matrix, eye, focus and heading built
        // from it must stay finite.
        EXPECT_TRUE(IsFinite(SceneMatrices.view));
        EXPECT_TRUE(IsFinite(CameraEye.current));
        EXPECT_TRUE(IsFinite(CameraFocus.current));
        EXPECT_TRUE(std::isfinite(MoveHeading));
    }
}

// The pivot sits 0.75 above the player. The focus target is m = distance^2 + 1 ahead of the pivot,
// and the eye is m x distance behind it. With default settings the current points reach their
// targets in one frame, so current is checked here.
TEST_F(CameraTest, EyeStandsBehindThePivotAndTheFocusAheadAlongTheView) {
    PlayerPosition.current = {1.0f, -0.7f, 2.0f};
    UpdateCamera(1.0 / 60.0);

    // Pitch and yaw pi/2: looking along +z; m = 1.2^2 + 1 = 2.44.
    const Float3 pivot{1.0f, 0.05f, 2.0f};
    // 2.44 x 1.2 = 2.928 puts the eye on -z. x and y stay on the pivot because pitch pi/2 has no
    // vertical part and yaw pi/2 no x part.
    EXPECT_NEAR(CameraFocus.current.x, pivot.x, 1e-5f);
    EXPECT_NEAR(CameraFocus.current.y, pivot.y, 1e-5f);
    EXPECT_NEAR(CameraFocus.current.z, pivot.z + 2.44f, 1e-5f);
    EXPECT_NEAR(CameraEye.current.x, pivot.x, 1e-5f);
    EXPECT_NEAR(CameraEye.current.y, pivot.y, 1e-5f);
    EXPECT_NEAR(CameraEye.current.z, pivot.z - 2.928f, 1e-5f);
    // The move heading equals the yaw, pi/2.
    EXPECT_NEAR(MoveHeading, 1.5707964f, 1e-6f);

    // The lifted eye is the view's origin; the lifted focus lies straight ahead on +z.
    const Float3 eye = CameraEye.current + Float3{0.0f, 0.6f, 0.0f};
    // Row vector times the view matrix: the view takes eye and focus 0.6 above the smoothed
    // points.
    const Float4 origin = TransformRow({eye.x, eye.y, eye.z, 1.0f}, SceneMatrices.view);
    EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.z, 0.0f, 1e-5f);
    const Float3 focus = CameraFocus.current + Float3{0.0f, 0.6f, 0.0f};
    const Float4 ahead = TransformRow({focus.x, focus.y, focus.z, 1.0f}, SceneMatrices.view);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-5f);
    // Eye-to-focus distance is 2.44 + 2.928 = 5.368; the looser tolerance allows for float error
    // at that length.
    EXPECT_NEAR(ahead.z, 2.44f + 2.928f, 1e-4f);
    // Left-handed: looking along +z, world +x is to the right of the view.
    const Float4 right = TransformRow({eye.x + 1.0f, eye.y, eye.z, 1.0f}, SceneMatrices.view);
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);
}

// With pitch 1.0, sin 1 x 2.44 = 2.0531892 and cos 1 x 2.44 = 1.3183376. These are the horizontal
// and vertical parts of the focus offset; the eye offset is -1.2 times it.
TEST_F(CameraTest, OrbitAwayFromTheAxesPlacesFocusAndEye) {
    // Yaw 0, pitch 1.0: the view leans from +y toward +x; m = 2.44.
    struct Case {
        const char* name;
        Float3 player;
        float yaw;
        Float3 direction; // m x (cos yaw sin pitch, cos pitch, sin yaw sin pitch)
    };
    const Case cases[] = {
        {"yaw 0", {0.5f, -0.25f, 1.0f}, 0.0f, {2.0531892f, 1.3183376f, 0.0f}},
        {"yaw pi", {0.5f, -0.25f, 1.0f}, 3.1415927f, {-2.0531892f, 1.3183376f, 0.0f}},
        {"yaw -pi/2", {-2.0f, 0.0f, 0.0f}, -1.5707964f, {0.0f, 1.3183376f, -2.0531892f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPosition.current = c.player;
        CameraOrbit = {1.0f, c.yaw, 1.2f};
        UpdateCamera(1.0 / 60.0);
        const Float3 pivot = c.player + Float3{0.0f, 0.75f, 0.0f};
        // Targets rather than current points are compared, so smoothing cannot shift the result.
        const Float3 focus = CameraFocus.target - pivot;
        const Float3 eye = CameraEye.target - pivot;
        EXPECT_NEAR(focus.x, c.direction.x, 1e-4f);
        EXPECT_NEAR(focus.y, c.direction.y, 1e-4f);
        EXPECT_NEAR(focus.z, c.direction.z, 1e-4f);
        EXPECT_NEAR(eye.x, -1.2f * c.direction.x, 1e-4f);
        EXPECT_NEAR(eye.y, -1.2f * c.direction.y, 1e-4f);
        EXPECT_NEAR(eye.z, -1.2f * c.direction.z, 1e-4f);
        // Forward follows the orbit's horizontal direction.
        EXPECT_NEAR(std::cos(MoveHeading), std::cos(c.yaw), 1e-5f);
        EXPECT_NEAR(std::sin(MoveHeading), std::sin(c.yaw), 1e-5f);
    }
}

// At distance 2, m = 5, so the eye target lands at z = -10 even though the frame ends at distance
// 1.2. The next frame gives -(2.44 x 1.2) = -2.928.
TEST_F(CameraTest, TheResetFrameStillPlacesTheEyeAtTheOldDistance) {
    // The eye target is taken before the reset sets the distance back to 1.2.
    PlayerPosition.current = {0.0f, 0.0f, 0.0f};
    CameraOrbit.distance = 2.0f;
    MiddleButton().state = Held;
    UpdateCamera(1.0 / 60.0);
    // Pitch and yaw pi/2: the eye stands m x distance behind the pivot on -z.
    EXPECT_NEAR(CameraEye.target.z, -(2.0f * 2.0f + 1.0f) * 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(CameraOrbit.distance, 1.2f);
    UpdateCamera(1.0 / 60.0);
    EXPECT_NEAR(CameraEye.target.z, -(1.2f * 1.2f + 1.0f) * 1.2f, 1e-4f);
    // Pitch pi/2 keeps the eye at pivot height: player y 0 plus 0.75.
    EXPECT_NEAR(CameraEye.target.y, 0.75f, 1e-5f);
}

// Wobble off sets both smoothing factors to 1.0 and the points jump to their targets. Wobble on
// uses 0.9999999 for the eye and 0.99999999 for the focus, moving them only part of the way in one
// frame.
TEST_F(CameraTest, WithoutWobbleEyeAndFocusJumpWithItTheyGlide) {
    for (bool wobble : {false, true}) {
        SCOPED_TRACE(wobble);
        Settings.CameraWobble = wobble;
        // Zeroed current points make the partial move visible. The eye target lies on -z, so a
        // wobbling eye ends strictly between 0 and the target.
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

// dt 0 moves nothing even when the targets differ from the current points.
TEST_F(CameraTest, AFrameWithoutTimeLeavesEyeAndFocusWhereTheyAre) {
    CameraEye.current = {0.5f, 0.25f, -1.0f};
    CameraFocus.current = {0.0f, 1.0f, 2.0f};
    UpdateCamera(0.0);
    EXPECT_EQ(CameraEye.current.x, 0.5f);
    EXPECT_EQ(CameraEye.current.z, -1.0f);
    EXPECT_EQ(CameraFocus.current.y, 1.0f);
    EXPECT_EQ(CameraFocus.current.z, 2.0f);
}

// One frame of a view-reset sequence: the inputs, then what the frame must leave.
struct ResetFrame {
    ButtonState middle;
    ButtonState rightStick;
    bool focusReset;     // focus target at the origin, smoothing 0.99999
    bool trackingAfter;  // FocusTracking after the frame
    float distanceAfter; // orbit distance after the frame
};

// The reset starts on the first Held frame, not the Pressed one. It runs through the Released
// frame, which also gives FocusTracking back, and stops once the button is Up. During a reset the
// focus target sits at the origin with smoothing 0.99999. A Pressed frame alone changes neither
// distance nor tracking, and a Released with no Held before it never resets.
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
    // Wobble is on, so the focus smoothing outside a reset is 0.99999999 rather than 1.0, which
    // keeps the two cases apart.
    Settings.CameraWobble = true;
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        // Tracking and distance are set again per sequence. Button states carry over, but every
        // sequence ends with both buttons Up.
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

// Eye on the focus gives a zero view direction. The heading is then 0 rather than left at its old
// value, and the view matrix built from the zero forward vector must still be finite.
TEST_F(CameraTest, CoincidentEyeAndFocusGiveHeadingZeroAndAFiniteView) {
    const Float3 point{1.0f, 2.0f, 3.0f};
    CameraEye = {point, point, 1.0};
    CameraFocus = {point, point, 1.0};
    MoveHeading = 2.0f;
    // AdvanceCamera alone moves the points with smoothing 1.0 and sets the heading, without
    // reading input or the orbit.
    AdvanceCamera(1.0 / 60.0);
    EXPECT_EQ(MoveHeading, 0.0f);

    const Matrix4 view =
        BuildViewMatrix(point, CameraFocus.current - CameraEye.current, Float3{0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(IsFinite(view));
}

} // namespace
