#pragma once
// The simulation's part of a running frame, the one definition of its order, run by the frame
// loop while the game runs and by the tests and benchmarks of the simulation.

// Movement, camera and physics steps with this frame's delta, in that order, then the marker's
// turn (its body is met by the next frame's physics step).
void StepSimulation(double dt);
