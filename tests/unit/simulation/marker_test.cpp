// The turning marker: its angle's arithmetic, and its turn in the simulation's step, which
// places its body where the frame draws it.
#include <gtest/gtest.h>

#include <cmath>

#include "simulation/marker.h"
#include "simulation_fixture.h"

namespace {
constexpr float TwoPi = 6.28318548f;         // 2 pi rounded to float: just above 2 pi
constexpr float BelowTwoPi = 6.28318501f;    // the float below it: less than 2 pi
constexpr float ThreeQuarters = 4.71238899f; // 3 pi / 2 as float

TEST(MarkerAngle, QuarterTurnASecondWhileRunningSnappingToZeroAtTwoPi) {
    struct Case {
        float angle;
        double delta;
        bool running;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 1.0, true, 1.57079637f},        // a quarter turn in one second
        {0.0f, 0.25, true, 0.392699093f},      // pi / 8 in a quarter second
        {1.0f, 0.0, true, 1.0f},               // no time, no turn
        {ThreeQuarters, 1.0, true, 0.0f},      // reaches 2 pi: exactly 0, not reduced
        {ThreeQuarters, 1.5, true, 0.0f},      // past 2 pi: still exactly 0
        {BelowTwoPi, 0.0, true, BelowTwoPi},   // just below 2 pi stays
        {1.0f, 1.0, false, 1.0f},              // paused: the angle is kept
        {TwoPi, 0.5, false, 0.0f},             // paused: a stored 2 pi still snaps
        {BelowTwoPi, 10.0, false, BelowTwoPi}, // paused below 2 pi: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.angle << " + " << c.delta << (c.running ? " running" : " paused"));
        EXPECT_EQ(NextMarkerAngle(c.angle, c.delta, c.running), c.expected);
    }
}

TEST(MarkerAngle, SumIsTakenInDoublePrecision) {
    // A step just over half a float step of 3.0: the double sum rounds up to the next float;
    // a float sum would round the step to exactly half and the tie back down to 3.0.
    const double step = std::ldexp(1.0, -23) + std::ldexp(1.0, -40);
    EXPECT_EQ(NextMarkerAngle(3.0f, step / 1.5707963267948966, true), std::nextafter(3.0f, 4.0f));
}

class MarkerTest : public SimulationTest {
  protected:
    // The pose is the marker's: at (0, 0.5, 0), turned about y by angle as Bullet turns it.
    static void ExpectTurnedBy(const btTransform& pose, float angle) {
        const btMatrix3x3 expected(btQuaternion(btVector3(0, 1, 0), angle));
        EXPECT_NEAR(pose.getOrigin().distance(btVector3(0.0f, 0.5f, 0.0f)), 0.0f, 1e-6f);
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(pose.getBasis()[r].distance(expected[r]), 0.0f, 1e-6f) << r;
        }
    }
    // The marker body, its own pose and its motion state's alike, is turned by angle.
    static void ExpectBodyTurnedBy(float angle) {
        ExpectTurnedBy(PoseOf(MarkerBodyIndex), angle);
        ExpectTurnedBy(PhysicsBodies[MarkerBodyIndex]->body->getWorldTransform(), angle);
    }
};

TEST_F(MarkerTest, TurnMarkerTurnsItAndPlacesItsBodyWhereTheFrameDrawsIt) {
    struct Case {
        float angle;
        double dt;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 1.0, 1.57079637f},      // a quarter turn in one second
        {1.0f, 0.0, 1.0f},             // no time, no turn
        {ThreeQuarters, 1.0, 0.0f},    // a full turn wraps to exactly 0
        {BelowTwoPi, 0.0, BelowTwoPi}, // just below a full turn stays
        {2.0f, 0.25, 2.39269900f},     // pi / 8 in a quarter second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " + " << c.dt);
        MarkerAngle = c.angle;
        TurnMarker(c.dt);
        EXPECT_EQ(MarkerAngle, c.expected);
        ExpectBodyTurnedBy(c.expected);
        // The frame draws the marker from the body's own pose as from the angle.
        const Matrix4 drawn = MarkerWorldMatrix();
        const Matrix4 body = BodyWorldMatrix(*PhysicsBodies[MarkerBodyIndex]);
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(body.m[r][k], drawn.m[r][k], 1e-6f) << r << "," << k;
            }
        }
    }
}

TEST_F(MarkerTest, TheSimulationStepTurnsTheMarkerWithItsWrap) {
    // A running frame's step is the marker's step too: a quarter turn a second, exactly 0 at a
    // full turn, its body with it.
    StepSimulation(1.0);
    EXPECT_EQ(MarkerAngle, 1.57079637f);
    ExpectBodyTurnedBy(1.57079637f);
    MarkerAngle = ThreeQuarters;
    StepSimulation(1.0);
    EXPECT_EQ(MarkerAngle, 0.0f);
    ExpectBodyTurnedBy(0.0f);
}
TEST_F(MarkerTest, ThePhysicsStepMeetsTheMarkerWhereThePreviousFrameDrewIt) {
    // Bullet takes a kinematic body's pose for a step from its motion state and keeps it as
    // the body's interpolation pose: the pose the step's contacts met. The frame draws the
    // marker after the step, so the next step meets it there, not turned on by a frame.
    const double dt = 1.0 / 60.0; // four sub-steps every frame
    StepSimulation(dt);
    for (int frame = 2; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        const float drawn = MarkerAngle;
        StepSimulation(dt);
        ExpectTurnedBy(PhysicsBodies[MarkerBodyIndex]->body->getInterpolationWorldTransform(),
                       drawn);
        ExpectBodyTurnedBy(MarkerAngle);
        EXPECT_GT(MarkerAngle, drawn);
    }
}
} // namespace
