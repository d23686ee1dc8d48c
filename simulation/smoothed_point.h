#pragma once
// A point that follows its target at a rate independent of the frame rate.
#include "math/matrices.h"

struct SmoothedPoint {
    Float3 current;
    Float3 target;
    // 0 to 1: the fraction of the distance covered in one second; 1.0 reaches the target in
    // one frame.
    double smoothing = 0.0;
};

// Sets the target; a smoothing of exactly -1.0 means 1.0, any other negative one 0, and
// values above 1.0 are cut to 1.0.
void SetTarget(SmoothedPoint& point, float x, float y, float z, double smoothing);
// Moves current toward target by 1 - (1 - smoothing)^(dt / smoothing) of the way. A zero dt
// leaves the point where it is.
void ApproachTarget(SmoothedPoint& point, double dt);
