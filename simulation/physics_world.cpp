#include "simulation/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include "platform/startup_memory.h"
#include "services/debug_console.h"

btDiscreteDynamicsWorld* PhysicsWorld = nullptr;
std::vector<PhysicsBody*> PhysicsBodies;
PhysicsBody* PlayerBody = nullptr;

namespace {
// The objects the world is built from; they live as long as the world.
struct WorldParts {
    btDefaultCollisionConfiguration* configuration = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btDbvtBroadphase* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
};

WorldParts Parts;

// Identity rotation (from the quaternion (0, 0, 0, 1)) at the given position.
btDefaultMotionState* NewMotionState(float x, float y, float z) {
    const btTransform start(btQuaternion(0.0f, 0.0f, 0.0f, 1.0f), btVector3(x, y, z));
    return new btDefaultMotionState(start, btTransform::getIdentity());
}

PhysicsBody* AddBody(float mass, btCollisionShape* shape, btDefaultMotionState* motionState,
                     const btVector3& inertia) {
    const btRigidBody::btRigidBodyConstructionInfo info(mass, motionState, shape, inertia);
    auto* rigidBody = new btRigidBody(info);
    PhysicsWorld->addRigidBody(rigidBody);
    auto* record = new PhysicsBody;
    PhysicsBodies.push_back(record);
    record->ownerWorld = PhysicsWorld;
    record->mass = mass;
    record->shape = shape;
    record->motionState = motionState;
    record->localInertia = {inertia.x(), inertia.y(), inertia.z()};
    record->body = rigidBody;
    return record;
}

PhysicsBody* AddStatic(btCollisionShape* shape, float x, float y, float z) {
    return CreateStaticBody(0.0f, shape, NewMotionState(x, y, z), Float3{});
}

PhysicsBody* AddDynamic(float mass, btCollisionShape* shape, float x, float y, float z) {
    return CreateDynamicBody(mass, shape, NewMotionState(x, y, z));
}

// True when a body created before the one at position index uses the same shape.
bool ShapeUsedEarlier(size_t index) {
    for (size_t i = 0; i < index; ++i) {
        if (PhysicsBodies[i]->shape == PhysicsBodies[index]->shape) {
            return true;
        }
    }
    return false;
}

// The collision pools sized for the scene: seven bodies make at most 21 pairs, each with one
// contact manifold and one collision algorithm. The defaults (4096 of each, about 4 MiB
// written at creation) would sit idle; a pool that runs out falls back to the heap.
btDefaultCollisionConstructionInfo SceneCollisionPools() {
    constexpr int PoolEntries = 64;
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = PoolEntries;
    info.m_defaultMaxCollisionAlgorithmPoolSize = PoolEntries;
    return info;
}
} // namespace

Status LoadPhysics() {
    LogWrite(L"Loading physics... ");

    Parts.configuration = new btDefaultCollisionConfiguration(SceneCollisionPools());
    Parts.dispatcher = new btCollisionDispatcher(Parts.configuration);
    Parts.broadphase = new btDbvtBroadphase();
    Parts.solver = new btSequentialImpulseConstraintSolver();
    PhysicsWorld = new btDiscreteDynamicsWorld(Parts.dispatcher, Parts.broadphase, Parts.solver,
                                               Parts.configuration);
    // Before any body exists: adding a dynamic body hands it the world's gravity.
    PhysicsWorld->setGravity(btVector3(0.0f, -10.0f, 0.0f));

    // Ground: its top surface is y = 0 (origin -1 plus plane constant 1).
    PhysicsBody* ground =
        AddStatic(new btStaticPlaneShape(btVector3(0.0f, 1.0f, 0.0f), 1.0f), 0.0f, -1.0f, 0.0f);
    ground->body->setRestitution(0.0f);
    ground->body->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);

    // Marker: added as a static body, then flagged kinematic; rendering turns it every frame.
    PhysicsBody* marker =
        AddStatic(new btBoxShape(btVector3(0.15f, 0.15f, 0.15f)), 0.0f, 1.0f, 0.0f);
    marker->body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    marker->body->setRestitution(0.0f);
    marker->body->setActivationState(DISABLE_DEACTIVATION);

    PhysicsBody* wall = AddStatic(new btBoxShape(btVector3(0.3f, 2.0f, 5.0f)), -3.0f, 1.0f, -1.0f);
    wall->body->setRestitution(0.0f);
    wall->body->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);

    // The three falling cubes share one shape.
    auto* cube = new btBoxShape(btVector3(0.3f, 0.3f, 0.3f));
    AddDynamic(10.0f, cube, 0.0f, 80.0f, 0.0f);
    AddDynamic(10.0f, cube, 0.0f, 6.0f, 0.0f);
    AddDynamic(10.0f, cube, 0.0f, 40.0f, 0.0f);

    // Player: the margin is set after the body was built, so its inertia is the bare box's.
    PhysicsBody* player =
        AddDynamic(100.0f, new btBoxShape(btVector3(0.15f, 0.3f, 0.15f)), 0.0f, 1.0f, 0.0f);
    player->body->setCcdMotionThreshold(0.15f);
    player->body->setCcdSweptSphereRadius(0.03f);
    player->shape->setMargin(1.0f);
    player->body->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    player->body->setActivationState(DISABLE_DEACTIVATION);

    PlayerBody = player;
    LogWrite(L"done\n");
    return 0;
}

void ReleasePhysicsCodePages() {
    // A function of each of Bullet's three libraries.
    ReleaseCodePages(reinterpret_cast<uintptr_t>(&btAlignedAllocInternal));
    ReleaseCodePages(reinterpret_cast<uintptr_t>(&btGjkEpaSolver2::StackSizeRequirement));
    ReleaseCodePages(reinterpret_cast<uintptr_t>(&btTypedConstraint::getFixedBody));
}

PhysicsBody* CreateDynamicBody(float mass, btCollisionShape* shape,
                               btDefaultMotionState* motionState) {
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    shape->calculateLocalInertia(mass, inertia);
    return AddBody(mass, shape, motionState, inertia);
}

PhysicsBody* CreateStaticBody(float mass, btCollisionShape* shape,
                              btDefaultMotionState* motionState, Float3 localInertia) {
    return AddBody(mass, shape, motionState,
                   btVector3(localInertia.x, localInertia.y, localInertia.z));
}

void PlaceBody(PhysicsBody& body, const Matrix4& m) {
    // Row vectors against Bullet's column vectors: basis row i is column i of the matrix.
    const btMatrix3x3 basis(m.m[0][0], m.m[1][0], m.m[2][0], //
                            m.m[0][1], m.m[1][1], m.m[2][1], //
                            m.m[0][2], m.m[1][2], m.m[2][2]);
    const btTransform transform(basis, btVector3(m.m[3][0], m.m[3][1], m.m[3][2]));
    body.body->setWorldTransform(transform);
    body.motionState->setWorldTransform(transform);
}

void SetBodyTransform(PhysicsBody& body) {
    PlaceBody(body, SceneMatrices.objectWorld);
}

Matrix4 BodyWorldMatrix(const PhysicsBody& body) {
    btTransform transform;
    body.motionState->getWorldTransform(transform);
    const btMatrix3x3& basis = transform.getBasis();
    const btVector3& origin = transform.getOrigin();
    // The basis transposed: column i of the matrix is basis row i.
    Matrix4 m = MatrixIdentity();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            m.m[row][column] = basis[column][row];
        }
    }
    m.m[3][0] = origin.x();
    m.m[3][1] = origin.y();
    m.m[3][2] = origin.z();
    return m;
}

void ReleasePhysics() {
    for (size_t i = PhysicsBodies.size(); i-- > 0;) {
        // Each body was made as shape, motion state, rigid body, record; undo in reverse.
        const PhysicsBody made = *PhysicsBodies[i];
        const bool sharedShape = ShapeUsedEarlier(i); // made with the first body using it
        delete PhysicsBodies[i];
        made.ownerWorld->removeRigidBody(made.body);
        delete made.body;
        delete made.motionState;
        if (!sharedShape) {
            delete made.shape;
        }
    }
    PhysicsBodies.clear();
    PlayerBody = nullptr;
    delete PhysicsWorld;
    PhysicsWorld = nullptr;
    delete Parts.solver;
    delete Parts.broadphase;
    delete Parts.dispatcher;
    delete Parts.configuration;
    Parts = WorldParts{};
}
