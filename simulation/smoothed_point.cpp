#include "simulation/smoothed_point.h"

#include <algorithm>
#include <cmath>

void SetTarget(SmoothedPoint& point, float x, float y, float z, double smoothing) {
    point.target = {x, y, z};
    if (smoothing == -1.0) {
        point.smoothing = 1.0;
    } else if (smoothing < 0.0) {
        point.smoothing = 0.0;
    } else {
        point.smoothing = std::min(smoothing, 1.0);
    }
}

void ApproachTarget(SmoothedPoint& point, double dt) {
    // With smoothing 0 the exponent is infinite (or 0/0 at dt = 0), but pow(1, y) is 1 for
    // every y, so the fraction is 0 and the point stays.
    const double fraction = 1.0 - std::pow(1.0 - point.smoothing, dt / point.smoothing);
    const auto f = static_cast<float>(fraction);
    point.current = point.current + (point.target - point.current) * f;
}
