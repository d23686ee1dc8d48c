// The scene as LoadPhysics builds it, how it behaves when stepped, SetBodyTransform and the
// pose read back for rendering.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <array>
#include <set>

#include "simulation_fixture.h"

namespace {

using PhysicsWorldTest = SimulationTest;

// One expected row per body, in the order LoadPhysics adds them. Scene[i], PhysicsBodies[i] and
// the world's i-th collision object must all describe the same body.
struct SceneRow {
    const char* role;
    int shapeType;
    btVector3 halfExtents; // boxes only, outer size including the margin
    float mass;
    btVector3 position;
    // Bullet flag bits: 1 is static, 2 is kinematic and 16 is the character-object bit.
    int collisionFlags;
    int activationState; // static bodies sleep once added
    // A threshold of 0 leaves continuous collision detection off, so only the player's row turns
    // it on.
    float ccdMotionThreshold;
    float ccdSweptSphereRadius;
    // Bullet box inertia is mass/12·(ly²+lz²) on the full sides. For a cube of half extent 0.3 and
    // 10 kg: 10/12·(0.36+0.36) = 0.6.
    btVector3 localInertia;
};

// Bodies with mass 0 are the static ones, so their inverse mass is expected to be 0.
const std::array<SceneRow, SceneBodyCount> Scene = {{
    {"ground", STATIC_PLANE_PROXYTYPE, {}, 0.0f, {0, -1, 0}, 1, ISLAND_SLEEPING, 0, 0, {0, 0, 0}},
    {"marker",
     BOX_SHAPE_PROXYTYPE,
     {0.15f, 0.15f, 0.15f},
     0.0f,
     {0, 1, 0},
     2,
     DISABLE_DEACTIVATION,
     0,
     0,
     {0, 0, 0}},
    {"wall",
     BOX_SHAPE_PROXYTYPE,
     {0.3f, 2.0f, 5.0f},
     0.0f,
     {-3, 1, -1},
     1,
     ISLAND_SLEEPING,
     0,
     0,
     {0, 0, 0}},
    {"cube from 80",
     BOX_SHAPE_PROXYTYPE,
     {0.3f, 0.3f, 0.3f},
     10.0f,
     {0, 80, 0},
     0,
     ACTIVE_TAG,
     0,
     0,
     {0.6f, 0.6f, 0.6f}},
    {"cube from 6",
     BOX_SHAPE_PROXYTYPE,
     {0.3f, 0.3f, 0.3f},
     10.0f,
     {0, 6, 0},
     0,
     ACTIVE_TAG,
     0,
     0,
     {0.6f, 0.6f, 0.6f}},
    {"cube from 40",
     BOX_SHAPE_PROXYTYPE,
     {0.3f, 0.3f, 0.3f},
     10.0f,
     {0, 40, 0},
     0,
     ACTIVE_TAG,
     0,
     0,
     {0.6f, 0.6f, 0.6f}},
    // Box inertia of a 0.3 x 0.6 x 0.3 box of 100 kg.
    {"player",
     BOX_SHAPE_PROXYTYPE,
     {0.15f, 0.3f, 0.15f},
     100.0f,
     {0, 1, 0},
     16,
     DISABLE_DEACTIVATION,
     0.15f,
     0.03f,
     {3.75f, 1.5f, 3.75f}},
}};

// Compares the components one by one, so a failure names the axis. A tolerance of 0 demands exact
// equality.
void ExpectNear(const btVector3& actual, const btVector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.z(), expected.z(), tolerance);
}

TEST_F(PhysicsWorldTest, BuildsTheSevenBodiesInOrderWithTheirSettings) {
    ASSERT_EQ(PhysicsBodies.size(), SceneBodyCount);
    ASSERT_EQ(PhysicsWorld->getNumCollisionObjects(), static_cast<int>(SceneBodyCount));
    for (size_t i = 0; i < SceneBodyCount; ++i) {
        const SceneRow& row = Scene[i];
        SCOPED_TRACE(row.role);
        const PhysicsBody& record = *PhysicsBodies[i];
        const btRigidBody& body = *record.body;
        // The world's array must hold the bodies in the same order as the records.
        EXPECT_EQ(PhysicsWorld->getCollisionObjectArray()[static_cast<int>(i)], record.body);
        EXPECT_EQ(record.ownerWorld, PhysicsWorld);
        EXPECT_EQ(record.shape, body.getCollisionShape());
        EXPECT_EQ(record.motionState, body.getMotionState());
        EXPECT_EQ(record.mass, row.mass);
        // For example, 10 kg gives 0.1, and a massless body gives 0.
        EXPECT_FLOAT_EQ(body.getInvMass(), row.mass > 0.0f ? 1.0f / row.mass : 0.0f);
        ASSERT_EQ(record.shape->getShapeType(), row.shapeType);
        // Only box rows carry half extents; the plane row leaves them zero.
        if (row.shapeType == BOX_SHAPE_PROXYTYPE) {
            ExpectNear(static_cast<btBoxShape*>(record.shape)->getHalfExtentsWithMargin(),
                       row.halfExtents, 1e-6f);
        }
        // The motion state and the body must both hold the exact start position, with no rotation.
        ExpectNear(PoseOf(i).getOrigin(), row.position, 0.0f);
        ExpectNear(body.getWorldTransform().getOrigin(), row.position, 0.0f);
        EXPECT_EQ(PoseOf(i).getRotation(), btQuaternion::getIdentity());
        EXPECT_EQ(body.getCollisionFlags(), row.collisionFlags);
        EXPECT_EQ(body.getActivationState(), row.activationState);
        EXPECT_EQ(body.getCcdMotionThreshold(), row.ccdMotionThreshold);
        EXPECT_EQ(body.getCcdSweptSphereRadius(), row.ccdSweptSphereRadius);
        EXPECT_EQ(body.getRestitution(), 0.0f);
        EXPECT_EQ(body.getFriction(), 0.5f);
        // The record keeps the inertia as plain x/y/z fields, so it is rebuilt as a Bullet vector
        // to compare.
        ExpectNear(btVector3(record.localInertia.x, record.localInertia.y, record.localInertia.z),
                   row.localInertia, 1e-5f);
        // Gravity is only checked on the bodies with mass.
        if (row.mass > 0.0f) {
            ExpectNear(body.getGravity(), btVector3(0, -10, 0), 0.0f);
        }
    }
    // PlayerBody must be the same record as the player row, not a copy.
    EXPECT_EQ(PlayerBody, PhysicsBodies[PlayerBodyIndex]);
}

TEST_F(PhysicsWorldTest, WorldHasItsPartsGravityAndSharedShapes) {
    ExpectNear(PhysicsWorld->getGravity(), btVector3(0, -10, 0), 0.0f);
    EXPECT_NE(dynamic_cast<btCollisionDispatcher*>(PhysicsWorld->getDispatcher()), nullptr);
    EXPECT_NE(dynamic_cast<btDbvtBroadphase*>(PhysicsWorld->getBroadphase()), nullptr);
    EXPECT_EQ(PhysicsWorld->getConstraintSolver()->getSolverType(), BT_SEQUENTIAL_IMPULSE_SOLVER);

    // One cube shape for the three falling cubes; every other body has a shape of its own.
    std::set<btCollisionShape*> shapes;
    for (const PhysicsBody* record : PhysicsBodies) {
        shapes.insert(record->shape);
    }
    // Seven records with three sharing one cube shape leaves 7 − 3 + 1 = 5 distinct shapes.
    EXPECT_EQ(shapes.size(), 5u);
    EXPECT_EQ(PhysicsBodies[HighCubeBodyIndex]->shape, PhysicsBodies[LowCubeBodyIndex]->shape);
    EXPECT_EQ(PhysicsBodies[HighCubeBodyIndex]->shape, PhysicsBodies[MiddleCubeBodyIndex]->shape);

    // The player's margin was set after its body was added.
    EXPECT_EQ(PlayerBody->shape->getMargin(), 1.0f);

    // The marker was added as a static body and keeps the static collision group.
    const btBroadphaseProxy* marker = PhysicsBodies[MarkerBodyIndex]->body->getBroadphaseHandle();
    // The mask leaves out StaticFilter, so the broadphase never pairs the marker with other
    // static-group bodies such as the ground and the wall.
    EXPECT_EQ(marker->m_collisionFilterGroup, btBroadphaseProxy::StaticFilter);
    EXPECT_EQ(marker->m_collisionFilterMask,
              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

// One ray: its end points, the body it must hit first and the expected hit point.
struct RayCase {
    const char* name;
    btVector3 from;
    btVector3 to;
    size_t body;
    btVector3 hit;
};

// The wall spans x −3.3 to −2.7, y −1 to 3 and z −6 to 4, from its centre (−3, 1, −1) and half
// extents (0.3, 2, 5). The ground's body sits at y = −1, yet its top is expected at y = 0.
TEST_F(PhysicsWorldTest, RaysFindTheGroundAtZeroAndTheWallInItsBox) {
    const RayCase cases[] = {
        {"ground top is y = 0", {7, 5, 7}, {7, -5, 7}, GroundBodyIndex, {7, 0, 7}},
        {"ground far out", {-50, 5, 30}, {-50, -5, 30}, GroundBodyIndex, {-50, 0, 30}},
        {"wall top is y = 3", {-3, 10, 3.9f}, {-3, -5, 3.9f}, WallBodyIndex, {-3, 3, 3.9f}},
        {"beyond the wall's end z = 4",
         {-3, 10, 4.1f},
         {-3, -5, 4.1f},
         GroundBodyIndex,
         {-3, 0, 4.1f}},
        {"wall's far end z = -6", {-3, 10, -5.9f}, {-3, -5, -5.9f}, WallBodyIndex, {-3, 3, -5.9f}},
        {"wall's right face x = -2.7",
         {0, 0.5f, 0},
         {-10, 0.5f, 0},
         WallBodyIndex,
         {-2.7f, 0.5f, 0}},
        {"wall's left face x = -3.3",
         {-10, 0.5f, 0},
         {0, 0.5f, 0},
         WallBodyIndex,
         {-3.3f, 0.5f, 0}},
    };
    // Keep the marker and the player out of the rays' way, as the running scene does.
    PhysicsWorld->removeRigidBody(PhysicsBodies[MarkerBodyIndex]->body);
    PhysicsWorld->removeRigidBody(PlayerBody->body);
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        btCollisionWorld::ClosestRayResultCallback result(c.from, c.to);
        PhysicsWorld->rayTest(c.from, c.to, result);
        // A miss has no hit object or point, so this stops the test before they are compared.
        ASSERT_TRUE(result.hasHit());
        EXPECT_EQ(result.m_collisionObject, PhysicsBodies[c.body]->body);
        // A small tolerance covers the float rounding of the hit fraction along a long ray.
        ExpectNear(result.m_hitPointWorld, c.hit, 1e-4f);
    }
    // Re-adding need not restore the original array order; only this test sees it, because SetUp
    // loads a fresh scene.
    PhysicsWorld->addRigidBody(PhysicsBodies[MarkerBodyIndex]->body);
    PhysicsWorld->addRigidBody(PlayerBody->body);
}

TEST_F(PhysicsWorldTest, CubesFallAndComeToRestOnTheGroundLowestFirst) {
    // The running scene: frames of 1/60 s, the player steered off to z = -3, the marker turning.
    const double dt = 1.0 / 60.0;
    // Ordered by start height, so arrival must rise along the array.
    const size_t cubes[] = {LowCubeBodyIndex, MiddleCubeBodyIndex, HighCubeBodyIndex};
    int arrival[3] = {-1, -1, -1};
    // 20 × 60 = 1200 frames, twenty seconds of simulated time.
    for (int frame = 0; frame < 20 * 60; ++frame) {
        StepSimulation(dt);
        for (int i = 0; i < 3; ++i) {
            // Arrival is the first frame a cube's centre drops below 2.0. Falling freely from 6 to
            // 2 under g = 10 takes √(2·4/10) ≈ 0.89 s, about 54 frames.
            if (arrival[i] < 0 && PoseOf(cubes[i]).getOrigin().y() < 2.0f) {
                arrival[i] = frame;
            }
        }
    }
    // Ordered by start height: 6 first, then 40, then 80.
    ASSERT_GE(arrival[0], 0);
    EXPECT_LT(arrival[0], arrival[1]);
    EXPECT_LT(arrival[1], arrival[2]);
    for (size_t index : cubes) {
        SCOPED_TRACE(index);
        const btRigidBody& body = *PhysicsBodies[index]->body;
        // Both speeds near zero mean the cube has come to rest rather than just passing y = 0.3.
        EXPECT_LT(body.getLinearVelocity().length(), 0.01f);
        EXPECT_LT(body.getAngularVelocity().length(), 0.01f);
        // Half the cube's height above the ground's top, y = 0.
        EXPECT_NEAR(PoseOf(index).getOrigin().y(), 0.3f, 0.01f);
    }
}

TEST_F(PhysicsWorldTest, SetBodyTransformMapsTheRowVectorMatrixToTheEqualBulletPose) {
    // The angles cover zero, a quarter turn and values near ±π, where the rotation's sign
    // conventions matter most.
    const float angles[] = {0.0f, 0.7f, 1.5707964f, -2.5f, 3.1f};
    for (float angle : angles) {
        SCOPED_TRACE(angle);
        const Matrix4 world =
            MatrixMultiply(MatrixRotationY(angle), MatrixTranslation(0.0f, 0.5f, 0.0f));
        // SetBodyTransform takes its pose from SceneMatrices.objectWorld, so the matrix is set
        // before the call.
        SceneMatrices.objectWorld = world;
        SetBodyTransform(*PhysicsBodies[MarkerBodyIndex]);

        const btTransform pose = PoseOf(MarkerBodyIndex);
        const btTransform& bodyPose = PhysicsBodies[MarkerBodyIndex]->body->getWorldTransform();
        ExpectNear(pose.getOrigin(), btVector3(0.0f, 0.5f, 0.0f), 1e-6f);
        ExpectNear(bodyPose.getOrigin(), btVector3(0.0f, 0.5f, 0.0f), 1e-6f);
        // Bullet's own rotation about y by the same angle.
        const btMatrix3x3 expected(btQuaternion(btVector3(0, 1, 0), angle));
        for (int r = 0; r < 3; ++r) {
            ExpectNear(pose.getBasis()[r], expected[r], 1e-6f);
            ExpectNear(bodyPose.getBasis()[r], expected[r], 1e-6f);
        }
        // A point maps to the same place under both conventions.
        const Float4 p = TransformRow({0.4f, -0.2f, 1.3f, 1.0f}, world);
        ExpectNear(pose * btVector3(0.4f, -0.2f, 1.3f), btVector3(p.x, p.y, p.z), 1e-5f);
        // Back the way rendering reads a pose: the same matrix.
        const Matrix4 back = BodyWorldMatrix(*PhysicsBodies[MarkerBodyIndex]);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(back.m[r][c], world.m[r][c], 1e-6f) << r << "," << c;
            }
        }
    }
}

// Releasing and reloading must leave no stale record, so a second load rebuilds exactly the same
// scene.
TEST_F(PhysicsWorldTest, ReleaseEmptiesTheRecordsAndAFreshLoadBuildsTheSceneAgain) {
    ReleasePhysics();
    EXPECT_TRUE(PhysicsBodies.empty());
    EXPECT_EQ(PhysicsWorld, nullptr);
    EXPECT_EQ(PlayerBody, nullptr);
    ReleasePhysics(); // nothing loaded: nothing happens

    ASSERT_EQ(LoadPhysics(), 0);
    ASSERT_EQ(PhysicsBodies.size(), SceneBodyCount);
    EXPECT_EQ(PlayerBody, PhysicsBodies[PlayerBodyIndex]);
    // The low cube back at its start height shows the reload builds new bodies rather than reusing
    // moved ones.
    ExpectNear(PoseOf(LowCubeBodyIndex).getOrigin(), btVector3(0, 6, 0), 0.0f);
}

} // namespace
