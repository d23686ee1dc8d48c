#include "simulation/physics_step.h"

#include <btBulletDynamicsCommon.h>

#include "math/matrices.h"
#include "simulation/physics_world.h"
#include "simulation/player_movement.h"

void StepPhysics(double dt) {
    // Below y = 0 the body's centre is below its start height 1.0: a held jump key may push again.
    if (PlayerPosition.current.y < 0.0f) {
        JumpLatch = false;
    }

    // The rigid body's own pose, not the motion state's: in a frame too short for a sub-step,
    // Bullet rewrites the motion state with a pose interpolated from the last sub-step, which
    // would undo this frame's placement and slow walking at high frame rates.
    btRigidBody& body = *PlayerBody->body;
    const btTransform before = body.getWorldTransform();
    // Upright, at the steering point's x and z and at the body's own height.
    const Float3 placed{PlayerPosition.current.x, before.getOrigin().y(), PlayerPosition.current.z};
    PlaceBody(*PlayerBody, MatrixTranslation(placed.x, placed.y, placed.z));

    PhysicsWorld->stepSimulation(static_cast<float>(dt), PhysicsMaxSubSteps, PhysicsFixedSubStep);

    // Horizontal motion comes from the steering point alone. The body is stood upright before
    // every step, so a spin left from a landing would only build up against that placement
    // and, once sub-steps are rarer than frames, shake the body off its rest.
    body.setLinearVelocity(btVector3(0.0f, body.getLinearVelocity().y(), 0.0f));
    body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));

    const btVector3 origin = body.getWorldTransform().getOrigin();
    const Float3 moved = Float3{origin.x(), origin.y(), origin.z()} - placed;
    PlayerPosition.current = PlayerPosition.current + moved;
    PlayerPosition.target = PlayerPosition.target + moved;
}
