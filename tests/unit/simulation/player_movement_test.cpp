// The steering point: SetTarget, ApproachTarget, the movement step and jumping.
#include <vector>

#include "simulation_fixture.h"

namespace {

using PlayerMovementTest = SimulationTest;

// The smoothing handed to SetTarget and the value it is expected to store.
struct SetTargetCase {
    double given;
    double stored;
};

TEST(SmoothedPointTest, SetTargetStoresTheTargetAndLimitsTheSmoothing) {
    // The cases expect exactly −1 to store 1, any other negative to store 0, and values above 1 to
    // store 1.
    const SetTargetCase cases[] = {
        {-1.0, 1.0},  {-0.5, 0.0}, {-1.0000001, 0.0}, {0.0, 0.0},
        {0.25, 0.25}, {1.0, 1.0},  {3.0, 1.0},
    };
    for (const SetTargetCase& c : cases) {
        SCOPED_TRACE(c.given);
        SmoothedPoint point;
        // A current far from the target shows that SetTarget leaves current untouched.
        point.current = {9.0f, 9.0f, 9.0f};
        SetTarget(point, 1.0f, -2.0f, 3.5f, c.given);
        EXPECT_EQ(point.smoothing, c.stored);
        EXPECT_EQ(point.target.x, 1.0f);
        EXPECT_EQ(point.target.y, -2.0f);
        EXPECT_EQ(point.target.z, 3.5f);
        EXPECT_EQ(point.current.x, 9.0f);
    }
}

struct ApproachCase {
    const char* name;
    double smoothing;
    double dt;
    float fraction; // of the way from current to target
    float tolerance;
};

// The expected fractions fit 1 − (1 − s)^(dt / s). At s = 0.5 over 1 s that gives 1 − 0.5² = 0.75.
// The player's s at 1/60 s gives 1 − (2.9e-8)^(1/60) ≈ 0.2512.
TEST(SmoothedPointTest, ApproachTargetCoversTheFrameRateIndependentFraction) {
    const ApproachCase cases[] = {
        {"player smoothing at 60 fps", 0.999999971, 1.0 / 60.0, 0.2512f, 5e-4f},
        {"player smoothing, dt = 0", 0.999999971, 0.0, 0.0f, 0.0f},
        {"smoothing 1.0 jumps", 1.0, 1.0 / 60.0, 1.0f, 0.0f},
        {"smoothing 1.0, dt = 0 stays", 1.0, 0.0, 0.0f, 0.0f},
        {"smoothing 0 never moves", 0.0, 1.0 / 60.0, 0.0f, 0.0f},
        {"smoothing 0, dt = 0", 0.0, 0.0, 0.0f, 0.0f},
        {"a stall of minutes arrives", 0.999999971, 300.0, 1.0f, 0.0f},
        {"half smoothing over one second", 0.5, 1.0, 0.75f, 1e-6f},
    };
    const Float3 start{1.0f, 2.0f, 3.0f};
    const Float3 target{5.0f, -2.0f, 11.0f};
    for (const ApproachCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmoothedPoint point{start, target, c.smoothing};
        ApproachTarget(point, c.dt);
        // Smoothing 0 and dt 0 are the cases where that power could divide by zero, so the point
        // must stay finite.
        ASSERT_TRUE(IsFinite(point.current));
        // The tolerance scales with each axis's span: 4 on x and y, 8 on z.
        EXPECT_NEAR(point.current.x, 1.0f + 4.0f * c.fraction, 4.0f * c.tolerance + 1e-6f);
        EXPECT_NEAR(point.current.y, 2.0f - 4.0f * c.fraction, 4.0f * c.tolerance + 1e-6f);
        EXPECT_NEAR(point.current.z, 3.0f + 8.0f * c.fraction, 8.0f * c.tolerance + 1e-6f);
    }
}

TEST(SmoothedPointTest, OneSecondCoversTheSameDistanceAtAnyFrameRate) {
    const int frameRates[] = {30, 60, 144, 1000};
    for (int rate : frameRates) {
        SCOPED_TRACE(rate);
        // The camera eye's smoothing leaves 1e-7 of the way after one second.
        SmoothedPoint point{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.9};
        // Each rate takes rate frames of 1/rate seconds, totalling one second; the remainder must
        // not depend on how it is split.
        for (int frame = 0; frame < rate; ++frame) {
            ApproachTarget(point, 1.0 / rate);
        }
        // Remaining after 1 s: 0.1^(1 / 0.9).
        EXPECT_NEAR(point.current.x, 1.0f - 0.07742637f, 1e-4f);
    }
}

struct MoveCase {
    const char* name;
    ButtonState forward, backward, left, right, sprint, bButton;
    float lx, ly;
    float speed; // units per second along the expected direction
    float along; // the expected direction's angle, relative to the heading (radians)
};

// A quarter turn, π/2, rounded to float.
constexpr float Quarter = 1.5707964f;

// Keys move the target at 4 units per second and sprint doubles that to 8. A direction at angle a
// from the heading h moves along (cos(h+a), sin(h+a)) in x and z.
TEST_F(PlayerMovementTest, DirectionKeysAndLeftStickMoveTheTargetAlongTheHeading) {
    const MoveCase cases[] = {
        {"nothing", Up, Up, Up, Up, Up, Up, 0, 0, 0.0f, 0},
        {"forward held", Held, Up, Up, Up, Up, Up, 0, 0, 4.0f, 0},
        {"forward pressed this frame", Pressed, Up, Up, Up, Up, Up, 0, 0, 4.0f, 0},
        {"forward released this frame", Released, Up, Up, Up, Up, Up, 0, 0, 4.0f, 0},
        {"backward", Up, Held, Up, Up, Up, Up, 0, 0, 4.0f, 2 * Quarter},
        {"left", Up, Up, Held, Up, Up, Up, 0, 0, 4.0f, Quarter},
        {"right", Up, Up, Up, Held, Up, Up, 0, 0, 4.0f, -Quarter},
        {"forward and right normalised", Held, Up, Up, Held, Up, Up, 0, 0, 4.0f, -Quarter / 2},
        {"forward and backward cancel", Held, Held, Up, Up, Up, Up, 0, 0, 0.0f, 0},
        {"all four cancel", Held, Held, Held, Held, Up, Up, 0, 0, 0.0f, 0},
        {"sprint key", Held, Up, Up, Up, Held, Up, 0, 0, 8.0f, 0},
        {"sprint released this frame", Held, Up, Up, Up, Released, Up, 0, 0, 8.0f, 0},
        {"B button sprints", Held, Up, Up, Up, Up, Held, 0, 0, 8.0f, 0},
        {"sprint alone does not move", Up, Up, Up, Up, Held, Up, 0, 0, 0.0f, 0},
        {"stick full forward", Up, Up, Up, Up, Up, Up, 0, 1, 4.0f, 0},
        {"stick half forward is slower", Up, Up, Up, Up, Up, Up, 0, 0.5f, 2.0f, 0},
        {"stick a quarter right", Up, Up, Up, Up, Up, Up, 0.25f, 0, 1.0f, -Quarter},
        {"stick half with sprint", Up, Up, Up, Up, Held, Up, 0, 0.5f, 4.0f, 0},
        {"stick and key add up to at most 1", Held, Up, Up, Up, Up, Up, 0, 1, 4.0f, 0},
        {"stick against key", Held, Up, Up, Up, Up, Up, 0, -0.5f, 2.0f, 0},
    };
    const float headings[] = {0.0f, 0.6f, -2.2f};
    // With dt = 0.25, a speed of 4 moves the target exactly 1 unit in the case's direction.
    const double dt = 0.25;
    for (float heading : headings) {
        for (const MoveCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at heading " + std::to_string(heading));
            ActionBindings.kForward.state = c.forward;
            ActionBindings.kBackward.state = c.backward;
            ActionBindings.kLeft.state = c.left;
            ActionBindings.kRight.state = c.right;
            ActionBindings.kSprint.state = c.sprint;
            Pad().records[BButton].state = c.bButton;
            Pad().leftX.Delta = c.lx;
            Pad().leftY.Delta = c.ly;
            MoveHeading = heading;
            // Movement is measured on the target, which moves by the full step at once; current
            // only follows it through smoothing.
            const Float3 before = PlayerPosition.target;

            UpdatePlayerMovement(dt);

            const Float3 moved = PlayerPosition.target - before;
            const float step = c.speed * static_cast<float>(dt);
            EXPECT_NEAR(moved.x, step * std::cos(heading + c.along), 1e-5f);
            EXPECT_EQ(moved.y, 0.0f);
            EXPECT_NEAR(moved.z, step * std::sin(heading + c.along), 1e-5f);
            // Every movement step sets the player's own smoothing, whatever keys are down.
            EXPECT_EQ(PlayerPosition.smoothing, 0.999999971);
        }
    }
}

TEST_F(PlayerMovementTest, TheSteeringPointCoversAQuarterOfTheWayAt60Fps) {
    // Start of the run: current at the origin, target (0, 0, -3).
    UpdatePlayerMovement(1.0 / 60.0);
    // At 60 fps a step covers 0.2512 of the way, so from 0 toward −3 the current reaches about
    // −0.754.
    EXPECT_NEAR(PlayerPosition.current.z, -3.0f * 0.2512f, 3.0f * 5e-4f);
    EXPECT_EQ(PlayerPosition.current.x, 0.0f);
    EXPECT_EQ(PlayerPosition.target.z, -3.0f);
}

TEST_F(PlayerMovementTest, AOneFrameJumpTapAddsHalfAUnitPerSecondOnce) {
    // A tap is one frame in which the key reads other than Up: pressed, or pressed and
    // released within the same frame.
    for (ButtonState tap : {Pressed, Released}) {
        SCOPED_TRACE(tap);
        // Each tap gets a freshly loaded scene and a cleared latch, so the second tap does not
        // start mid-flight from the first.
        ReleasePhysics();
        ASSERT_EQ(LoadPhysics(), 0);
        JumpLatch = false;
        SettlePlayer(1.0 / 60.0);
        ASSERT_NEAR(PlayerVelocity().y(), 0.0f, 1e-3f);

        std::vector<float> added;
        for (int frame = 0; frame < 120; ++frame) {
            ActionBindings.kJump.state = frame == 0 ? tap : Up;
            const float before = PlayerVelocity().y();
            UpdatePlayerMovement(1.0 / 60.0);
            // The velocity change is taken around UpdatePlayerMovement alone, so gravity from the
            // physics step is not counted as a push.
            added.push_back(PlayerVelocity().y() - before);
            // Same order of calls as a running frame: movement, camera, then physics.
            UpdateCamera(1.0 / 60.0);
            StepPhysics(1.0 / 60.0);
        }
        // Only the tap frame may add the 0.5; any later push would mean the latch let a released
        // key jump again.
        EXPECT_NEAR(added[0], 0.5f, 1e-5f);
        for (size_t frame = 1; frame < added.size(); ++frame) {
            EXPECT_EQ(added[frame], 0.0f) << "frame " << frame;
        }
    }
}

TEST_F(PlayerMovementTest, AHeldJumpPushesEveryFrameUntilTheCentrePassesItsStartHeight) {
    SettlePlayer(1.0 / 60.0);
    ActionBindings.kJump.state = Held;
    std::vector<bool> pushed;
    std::vector<float> heightBeforeStep; // of the steering point: body centre - 1
    float highest = -1.0f;
    for (int frame = 0; frame < 3 * 60; ++frame) {
        const float before = PlayerVelocity().y();
        UpdatePlayerMovement(1.0 / 60.0);
        const float added = PlayerVelocity().y() - before;
        // A push is exactly 0.5 or nothing; any other change would mean the step also altered the
        // velocity some other way.
        ASSERT_TRUE(added == 0.0f || std::fabs(added - 0.5f) < 1e-5f) << added;
        pushed.push_back(added != 0.0f);
        UpdateCamera(1.0 / 60.0);
        heightBeforeStep.push_back(PlayerPosition.current.y);
        StepPhysics(1.0 / 60.0);
        highest = std::max(highest, PoseOf(PlayerBodyIndex).getOrigin().y());
    }
    // The latch is cleared by every physics step that starts below y = 0, so the next frame
    // pushes again; once above, it waits until the body has come down below 1.0 again.
    EXPECT_TRUE(pushed[0]);
    size_t firstPause = 0;
    for (size_t frame = 1; frame < pushed.size(); ++frame) {
        // A frame pushes exactly when the steering point was below 0 before the previous frame's
        // physics step.
        EXPECT_EQ(pushed[frame], heightBeforeStep[frame - 1] < 0.0f) << "frame " << frame;
        if (firstPause == 0 && !pushed[frame]) {
            firstPause = frame;
        }
    }
    // Pushed every frame from the start until the centre passed 1.0, then it flew higher.
    ASSERT_GT(firstPause, 2u);
    EXPECT_GE(heightBeforeStep[firstPause - 1], 0.0f);
    for (size_t frame = 0; frame + 1 < firstPause; ++frame) {
        EXPECT_LT(heightBeforeStep[frame], 0.0f);
    }
    EXPECT_GT(highest, 1.5f);
    // It came down and was pushed again.
    EXPECT_TRUE(std::find(pushed.begin() + static_cast<long>(firstPause), pushed.end(), true) !=
                pushed.end());
}

} // namespace
