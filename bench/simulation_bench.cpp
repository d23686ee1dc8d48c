// One running frame's simulation step on the scene, against a floor of the bare world step,
// and the cost of building the world and its scene.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "input/input_state.h"
#include "simulation/physics_step.h"
#include "simulation/physics_world.h"
#include "simulation/player_movement.h"
#include "simulation/simulation_step.h"

namespace {

// The scene after five seconds of play: the cubes have landed and the player walks on.
void StartScene(double dt) {
    LoadPhysics();
    PlayerPosition = SmoothedPoint{};
    PlacePlayerAtStart();
    ActionBindings.kForward.state = Held;
    for (int frame = 0; frame < static_cast<int>(5.0 / dt); ++frame) {
        StepSimulation(dt);
    }
}

void SimulationFrame(benchmark::State& state) {
    const double dt = 1.0 / static_cast<double>(state.range(0));
    StartScene(dt);
    for (auto _ : state) {
        StepSimulation(dt);
        benchmark::DoNotOptimize(SceneMatrices.view);
    }
    ReleasePhysics();
}

// The floor: Bullet stepping the same scene with nothing of ours around it.
void WorldStepOnly(benchmark::State& state) {
    const double dt = 1.0 / static_cast<double>(state.range(0));
    StartScene(dt);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PhysicsWorld->stepSimulation(
            static_cast<float>(dt), PhysicsMaxSubSteps, PhysicsFixedSubStep));
    }
    ReleasePhysics();
}

void LoadPhysicsScene(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadPhysics());
        state.PauseTiming();
        ReleasePhysics();
        state.ResumeTiming();
    }
}

// Frames per second: 60 (four sub-steps a frame) and 1000 (a sub-step every fourth frame).
BENCHMARK(WorldStepOnly)->Arg(60)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SimulationFrame)->Arg(60)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadPhysicsScene)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
