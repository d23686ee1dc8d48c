/*
 * Gives each test a freshly loaded physics scene and resets every global the simulation steps
 * read: the player and camera smoothed points, heading, jump latch, scene matrices, mouse motion,
 * settings and action bindings. Input is wired through pointers. MouseButtons and controller slot
 * 0's button pointers aim at records that the test writes directly, so a test sets a record's
 * state and then calls a step. TearDown releases the physics and clears those pointers. The static
 * helpers step the scene and read poses and the player's velocity back.
 */
#pragma once
// A fresh scene and fresh simulation records for every test, with the input records that the
// steps read wired to records the test drives directly.
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <gtest/gtest.h>

#include "input/input_state.h"
#include "services/mouse_motion.h"
#include "services/settings.h"
#include "simulation/camera.h"
#include "simulation/marker.h"
#include "simulation/physics_step.h"
#include "simulation/physics_world.h"
#include "simulation/player_movement.h"
#include "simulation/simulation_step.h"

class SimulationTest : public ::testing::Test {
  protected:
    // LoadPhysics must succeed first, because PlacePlayerAtStart and the later tests reach the
    // bodies through PhysicsBodies and PlayerBody.
    void SetUp() override {
        ASSERT_EQ(LoadPhysics(), 0);
        PlayerPosition = SmoothedPoint{};
        PlacePlayerAtStart();
        MarkerAngle = 0.0f;
        CameraEye = SmoothedPoint{};
        // A smoothing of 1.0 makes the first approach land exactly on the target, so the camera
        // starts without easing in from the origin.
        SetTarget(CameraEye, 0.0f, 0.0f, -1.0f, 1.0);
        CameraFocus = SmoothedPoint{};
        SetTarget(CameraFocus, 0.0f, 0.0f, 0.0f, 1.0);
        FocusTracking = true;
        CameraOrbit = CameraOrbitRecord{};
        MoveHeading = 0.0f;
        JumpLatch = false;
        SceneMatrices = SceneMatricesRecord{};
        MouseMotion = MouseMotionRecord{};
        Settings = SettingsRecord{};
        Settings.mSensibility = 1.0f;
        Settings.xSensibility = 1.0f;
        ActionBindings = ActionBindingsRecord{};
        for (KeyBinding& button : mouse) {
            button = KeyBinding{};
        }
        // These pointers aim into this fixture's own mouse array, so TearDown clears them before
        // the fixture and its records are destroyed.
        MouseButtons = {&mouse[0], &mouse[1], &mouse[2]};
        ControllerSlot& pad = ControllerSlots[0];
        pad = ControllerSlot{};
        // Each pad button pointer aims at the slot's own record, so a write to Pad().records[i] is
        // what the steps read.
        for (size_t i = 0; i < ControllerButtonCount; ++i) {
            pad.buttons[i] = &pad.records[i];
        }
    }

    void TearDown() override {
        ReleasePhysics();
        MouseButtons = {};
        ControllerSlots[0] = ControllerSlot{};
    }

    // Lets the player's body fall from its start and come to rest on the ground.
    static void SettlePlayer(double dt) {
        for (int frame = 0; frame < static_cast<int>(2.0 / dt); ++frame) {
            StepSimulation(dt);
        }
    }

    // Reads the motion state, which is where rendering reads a body's pose, rather than the body's
    // world transform.
    static btTransform PoseOf(size_t index) {
        btTransform pose;
        PhysicsBodies[index]->motionState->getWorldTransform(pose);
        return pose;
    }

    // Valid only while physics is loaded, because PlayerBody is null after ReleasePhysics.
    static btVector3 PlayerVelocity() { return PlayerBody->body->getLinearVelocity(); }

    KeyBinding& MiddleButton() { return mouse[1]; }
    KeyBinding& RightButton() { return mouse[2]; }
    static ControllerSlot& Pad() { return ControllerSlots[0]; }

  private:
    KeyBinding mouse[3];
};

// Used to catch NaN or infinity from divisions, such as a smoothing of 0.
inline bool IsFinite(Float3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool IsFinite(const Matrix4& m) {
    for (const auto& row : m.m) {
        for (float value : row) {
            if (!std::isfinite(value)) {
                return false;
            }
        }
    }
    return true;
}
