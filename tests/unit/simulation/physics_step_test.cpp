// The physics step: placement under the steering point, velocities, the displacement handed
// back, and whole frames under hostile input.
#include <limits>

#include "simulation_fixture.h"

namespace {

using PhysicsStepTest = SimulationTest;

float BodyCentreY() {
    return PlayerBody->body->getWorldTransform().getOrigin().y();
}

TEST_F(PhysicsStepTest, PlacesThePlayerUprightUnderTheSteeringPoint) {
    // Tilted and elsewhere before the step; the steering point is clear of the marker.
    PlayerBody->body->setWorldTransform(
        btTransform(btQuaternion(btVector3(1, 0, 1), 0.8f), btVector3(-1.0f, 2.0f, 4.0f)));
    PlayerPosition.current = {2.0f, 0.0f, 1.5f};
    PlayerPosition.target = PlayerPosition.current;
    StepPhysics(1.0 / 60.0);

    for (const btTransform& pose :
         {PlayerBody->body->getWorldTransform(), PoseOf(PlayerBodyIndex)}) {
        EXPECT_NEAR(pose.getOrigin().x(), 2.0f, 1e-5f);
        EXPECT_NEAR(pose.getOrigin().z(), 1.5f, 1e-5f);
        EXPECT_NEAR(pose.getRotation().angle(btQuaternion::getIdentity()), 0.0f, 1e-3f);
    }
    // Placed at its own height 2.0, it fell from there; the fall came back to the steering point.
    EXPECT_LT(PlayerPosition.current.y, 0.0f);
    EXPECT_NEAR(BodyCentreY(), 2.0f + PlayerPosition.current.y, 1e-6f);
}

TEST_F(PhysicsStepTest, SlowFramesRunAtMostTenSubSteps) {
    // The cube dropped from y = 6 passes y = 2 after about 0.9 s of world time. At 30 frames a
    // second each frame runs its eight sub-steps; at 20 a frame would need twelve and runs
    // ten, so the world runs at 10/12 of real time there.
    struct Case {
        double fps;
        double seconds; // frame time until the cube is below y = 2
    };
    const Case cases[] = {{30.0, 0.900}, {20.0, 1.100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        ReleasePhysics();
        ASSERT_EQ(LoadPhysics(), 0);
        const double dt = 1.0 / c.fps;
        int frames = 0;
        while (PoseOf(LowCubeBodyIndex).getOrigin().y() > 2.0f && frames < 100) {
            StepSimulation(dt);
            ++frames;
        }
        EXPECT_NEAR(frames * dt, c.seconds, 0.5 * dt);
    }
}

TEST_F(PhysicsStepTest, HorizontalVelocityNeverSurvivesAStep) {
    PlayerPosition.current = {2.0f, 0.0f, 1.5f};
    PlayerPosition.target = {3.0f, 0.0f, 1.0f};
    PlayerBody->body->setLinearVelocity(btVector3(3.0f, 1.0f, -2.0f));
    PlayerBody->body->setAngularVelocity(btVector3(0.0f, 4.0f, 1.0f));
    StepPhysics(1.0 / 60.0);

    const btVector3 v = PlayerVelocity();
    EXPECT_EQ(v.x(), 0.0f);
    EXPECT_EQ(v.z(), 0.0f);
    EXPECT_EQ(PlayerBody->body->getAngularVelocity(), btVector3(0.0f, 0.0f, 0.0f));
    // Still rising, slowed by gravity over three or four sub-steps.
    EXPECT_GT(v.y(), 0.8f);
    EXPECT_LT(v.y(), 0.9f);
    // The speed it had moved it within the step, and that came back to current and target.
    EXPECT_NEAR(PlayerPosition.current.x, 2.05f, 1e-3f);
    EXPECT_NEAR(PlayerPosition.current.z, 1.5f - 1.0f / 30.0f, 1e-3f);
    EXPECT_NEAR(PlayerPosition.target.x - PlayerPosition.current.x, 1.0f, 1e-6f);
    EXPECT_NEAR(PlayerPosition.target.z - PlayerPosition.current.z, -0.5f, 1e-6f);
    EXPECT_EQ(PlayerPosition.target.y, PlayerPosition.current.y);

    // The next step adds no sideways motion of its own.
    const Float3 before = PlayerPosition.current;
    StepPhysics(1.0 / 60.0);
    EXPECT_NEAR(PlayerPosition.current.x, before.x, 1e-6f);
    EXPECT_NEAR(PlayerPosition.current.z, before.z, 1e-6f);
}

TEST_F(PhysicsStepTest, TheSteeringPointFollowsTheBodysHeightAtAnyFrameRate) {
    const double deltas[] = {1.0 / 30.0, 1.0 / 60.0, 1.0 / 240.0, 0.001};
    for (double dt : deltas) {
        SCOPED_TRACE(dt);
        ReleasePhysics();
        ASSERT_EQ(LoadPhysics(), 0);
        PlayerPosition = SmoothedPoint{};
        PlacePlayerAtStart();
        for (int frame = 0; frame < static_cast<int>(2.0 / dt); ++frame) {
            StepSimulation(dt);
            ASSERT_NEAR(PlayerPosition.current.y, BodyCentreY() - 1.0f, 1e-5f) << frame;
            ASSERT_EQ(PlayerPosition.target.y, PlayerPosition.current.y) << frame;
        }
        // At rest on the ground: the box's lowest point, 0.3 below its centre, at y = 0.
        EXPECT_NEAR(BodyCentreY(), 0.3f, 0.01f);
        EXPECT_NEAR(PlayerVelocity().y(), 0.0f, 1e-3f);
        EXPECT_LT(PlayerBody->body->getAngularVelocity().length(), 1e-6f);
    }
}

TEST_F(PhysicsStepTest, TheFallToRestTakesTheSameTimeAtAnyFrameRate) {
    // The body falls from its start, 0.7 above its rest height, and lands in about 0.4 s of
    // world time. Placing it from a pose that lags the world by part of a sub-step would take
    // that lag off every frame's fall: with frames of whole sub-steps it would lose one sub-step
    // in four at 60 frames a second, all of its fall at 240.
    const double deltas[] = {0.001, 0.004, 1.0 / 240.0, 0.008, 1.0 / 60.0};
    for (double dt : deltas) {
        SCOPED_TRACE(dt);
        ReleasePhysics();
        ASSERT_EQ(LoadPhysics(), 0);
        int frames = 0;
        while (std::fabs(BodyCentreY() - 0.3f) > 0.001f && frames < static_cast<int>(2.0 / dt)) {
            StepSimulation(dt);
            ++frames;
        }
        EXPECT_NEAR(frames * dt, 0.42, 0.04);
    }
}

TEST_F(PhysicsStepTest, WalkingSpeedDoesNotDependOnTheFrameRate) {
    const double deltas[] = {1.0 / 60.0, 1.0 / 144.0, 1.0 / 240.0, 0.001};
    for (double dt : deltas) {
        SCOPED_TRACE(dt);
        ReleasePhysics();
        ASSERT_EQ(LoadPhysics(), 0);
        PlayerPosition = SmoothedPoint{};
        SetTarget(PlayerPosition, 5.0f, 0.0f, 5.0f, -1.0);
        MoveHeading = 0.0f;
        for (int frame = 0; frame < static_cast<int>(2.0 / dt); ++frame) {
            UpdatePlayerMovement(dt);
            StepPhysics(dt);
        }
        const float start = PlayerPosition.current.x;
        ActionBindings.kForward.state = Held;
        for (int frame = 0; frame < static_cast<int>(2.0 / dt); ++frame) {
            UpdatePlayerMovement(dt);
            StepPhysics(dt);
        }
        ActionBindings.kForward.state = Up;
        // 8 units of target travel, less the part the steering point still lags behind.
        EXPECT_NEAR(PlayerPosition.current.x - start, 7.8f, 0.1f);
        // The box's wide margin lets the ground nudge it sideways a little.
        EXPECT_NEAR(PlayerPosition.current.z, 5.0f, 0.02f);
    }
}

TEST_F(PhysicsStepTest, TheWallPushesTheSteeringPointBack) {
    // Toward -x along z = -1, into the wall whose right face is x = -2.7.
    SetTarget(PlayerPosition, 0.0f, 0.0f, -1.0f, -1.0);
    SettlePlayer(1.0 / 60.0);
    ActionBindings.kForward.state = Held;
    for (int frame = 0; frame < 4 * 60; ++frame) {
        MoveHeading = 3.1415927f;
        UpdatePlayerMovement(1.0 / 60.0);
        StepPhysics(1.0 / 60.0);
        ASSERT_GT(PlayerPosition.current.x, -2.7f) << frame;
    }
    const float x = PlayerBody->body->getWorldTransform().getOrigin().x();
    EXPECT_NEAR(PlayerPosition.current.x, x, 1e-5f);
    EXPECT_LT(x, -2.5f); // it did reach the wall
}

TEST_F(PhysicsStepTest, FramesWithoutTimeChangeNothing) {
    SettlePlayer(1.0 / 60.0);
    ActionBindings.kForward.state = Held;
    ActionBindings.kLeft.state = Held;
    Pad().rightX.Delta = 1.0f;
    Pad().leftY.Delta = 1.0f;
    const SmoothedPoint player = PlayerPosition;
    const SmoothedPoint eye = CameraEye;
    const SmoothedPoint focus = CameraFocus;
    const btTransform pose = PlayerBody->body->getWorldTransform();
    for (int frame = 0; frame < 10; ++frame) {
        StepSimulation(0.0);
    }
    for (const auto& [after, before] : {std::pair{PlayerPosition, player},
                                        std::pair{CameraEye, eye}, std::pair{CameraFocus, focus}}) {
        EXPECT_EQ(after.current.x, before.current.x);
        EXPECT_EQ(after.current.y, before.current.y);
        EXPECT_EQ(after.current.z, before.current.z);
    }
    EXPECT_EQ(PlayerPosition.target.x, player.target.x);
    EXPECT_EQ(PlayerPosition.target.z, player.target.z);
    EXPECT_EQ(PlayerBody->body->getWorldTransform().getOrigin(), pose.getOrigin());
}

struct HostileCase {
    const char* name;
    double dt;
    float mSensibility, xSensibility;
    float dx, dy, dw;
    ButtonState rightButton;
    float stick;
};

TEST_F(PhysicsStepTest, HostileInputNeverPutsANaNIntoAPointAMatrixOrABody) {
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    const HostileCase cases[] = {
        {"frames of no time", 0.0, 1, 1, 50, -30, 120, Up, 1},
        {"a stall of five seconds", 5.0, 1, 1, 50, -30, 120, Up, 1},
        {"a stall of an hour", 3600.0, 1, 1, 0, 0, 0, Up, 1},
        {"the largest clock step", 2147483.647, 1, 1, 0, 0, 0, Up, 1},
        {"wheel far below distance 0", 1.0 / 60.0, 1, 1, 0, 0, 1e6f, Up, 0},
        {"zoom far below distance 0", 1.0 / 60.0, 1, 1, 0, -1e6f, 0, Held, 0},
        {"sensitivities 0", 1.0 / 60.0, 0, 0, 500, 500, 0, Up, 1},
        {"negative sensitivities", 1.0 / 60.0, -5, -5, 500, 500, 0, Up, 1},
        {"infinite sensitivities", 1.0 / 60.0, Infinity, -Infinity, 500, 0, 0, Up, 1},
        {"infinite sensitivities, no motion", 0.0, Infinity, Infinity, 0, 0, 0, Up, 0},
        {"a wild mouse", 1.0 / 60.0, 3, 3, 1e7f, -1e7f, 0, Up, 1},
    };
    ActionBindings.kForward.state = Held;
    ActionBindings.kRight.state = Held;
    ActionBindings.kJump.state = Held;
    ActionBindings.kSprint.state = Held;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings.mSensibility = c.mSensibility;
        Settings.xSensibility = c.xSensibility;
        Settings.CameraWobble = !Settings.CameraWobble;
        MouseMotion.X.Delta = c.dx;
        MouseMotion.Y.Delta = c.dy;
        MouseMotion.Wheel.Delta = c.dw;
        RightButton().state = c.rightButton;
        Pad().rightX.Delta = c.stick;
        Pad().rightY.Delta = -c.stick;
        Pad().leftX.Delta = c.stick;
        for (int frame = 0; frame < 20; ++frame) {
            StepSimulation(c.dt);
        }
        EXPECT_TRUE(IsFinite(PlayerPosition.current));
        EXPECT_TRUE(IsFinite(PlayerPosition.target));
        EXPECT_TRUE(IsFinite(CameraEye.current));
        EXPECT_TRUE(IsFinite(CameraFocus.current));
        EXPECT_TRUE(IsFinite(CameraEye.target));
        EXPECT_TRUE(IsFinite(CameraFocus.target));
        EXPECT_TRUE(std::isfinite(MoveHeading));
        EXPECT_TRUE(std::isfinite(CameraOrbit.yaw));
        EXPECT_GE(CameraOrbit.pitch, 0.1f);
        EXPECT_LE(CameraOrbit.pitch, 3.0415926f);
        EXPECT_GE(CameraOrbit.distance, 0.0f);
        EXPECT_TRUE(IsFinite(SceneMatrices.view));
        EXPECT_TRUE(IsFinite(SceneMatrices.objectWorld));
        for (size_t i = 0; i < PhysicsBodies.size(); ++i) {
            SCOPED_TRACE(i);
            const btRigidBody& body = *PhysicsBodies[i]->body;
            const btTransform pose = PoseOf(i);
            for (int r = 0; r < 3; ++r) {
                EXPECT_TRUE(std::isfinite(pose.getOrigin()[r]));
                EXPECT_TRUE(std::isfinite(body.getWorldTransform().getOrigin()[r]));
                EXPECT_TRUE(std::isfinite(body.getLinearVelocity()[r]));
                EXPECT_TRUE(std::isfinite(body.getAngularVelocity()[r]));
                for (int k = 0; k < 3; ++k) {
                    EXPECT_TRUE(std::isfinite(pose.getBasis()[r][k]));
                }
            }
        }
    }
}

} // namespace
