#pragma once
// The one Bullet world of the process and its fixed scene: ground, marker, wall, three
// falling cubes and the player's box. Built once at start-up, kept until shutdown.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/matrices.h"
#include "platform/status.h"

class btDiscreteDynamicsWorld;
class btCollisionShape;
class btDefaultMotionState;
class btRigidBody;

// The game-side record of one rigid body.
struct PhysicsBody {
    btDiscreteDynamicsWorld* ownerWorld = nullptr; // the world the body was added to
    float mass = 0.0f;                             // 0 for static bodies
    btCollisionShape* shape = nullptr;             // may be shared by several bodies
    btDefaultMotionState* motionState = nullptr;   // readers take a body's pose from here
    Float3 localInertia;                           // (0, 0, 0) for static bodies
    btRigidBody* body = nullptr;
};

// Positions of the scene's bodies in PhysicsBodies; rendering identifies them this way.
enum SceneBodyIndex : uint8_t {
    GroundBodyIndex = 0,
    MarkerBodyIndex = 1,
    WallBodyIndex = 2,
    HighCubeBodyIndex = 3,   // starts at y = 80
    LowCubeBodyIndex = 4,    // starts at y = 6
    MiddleCubeBodyIndex = 5, // starts at y = 40
    PlayerBodyIndex = 6,
};

inline constexpr size_t SceneBodyCount = 7;

extern btDiscreteDynamicsWorld* PhysicsWorld; // null until LoadPhysics
// Every body in creation order; defined with the records built before the entry.
extern std::vector<PhysicsBody*> PhysicsBodies;
extern PhysicsBody* PlayerBody; // position 6 of PhysicsBodies; null until LoadPhysics

// Start-up stage 7: builds the world, sets its gravity and creates the scene. Always 0.
Status LoadPhysics();
// Once start-up is over: the pages of Bullet's code and constants leave the resident set;
// the few the step runs come back as it runs them.
void ReleasePhysicsCodePages();
// A body with mass > 0; its inertia comes from the shape. Added to the world and the list.
PhysicsBody* CreateDynamicBody(float mass, btCollisionShape* shape,
                               btDefaultMotionState* motionState);
// A body with the given mass (0) and inertia ((0, 0, 0)). Added to the world and the list.
PhysicsBody* CreateStaticBody(float mass, btCollisionShape* shape,
                              btDefaultMotionState* motionState, Float3 localInertia);
// Places the body, and its motion state, at a row-vector matrix: its upper 3x3 transposed
// becomes the basis, its fourth row the origin.
void PlaceBody(PhysicsBody& body, const Matrix4& world);
// PlaceBody at SceneMatrices.objectWorld.
void SetBodyTransform(PhysicsBody& body);
// The body's pose from its motion state as a row-vector matrix: the basis transposed, the
// origin as the fourth row. The inverse of SetBodyTransform's conversion.
Matrix4 BodyWorldMatrix(const PhysicsBody& body);
// Removes and destroys every body, motion state, shape and world object in the reverse order
// of their creation, and empties the records. Nothing happens when nothing was loaded.
void ReleasePhysics();
