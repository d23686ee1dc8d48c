#pragma once
// Mouse movement in counts: running totals raised by the raw-input handler, and per-frame
// deltas produced by the roll-over at the end of every frame.

struct MotionAxis {
    float Total = 0.0f;    // sum of all reported movement since start
    float Previous = 0.0f; // Total at the previous roll-over
    float Delta = 0.0f;    // movement during the previous frame
};

struct MouseMotionRecord {
    MotionAxis X;
    MotionAxis Y;
    MotionAxis Wheel;
};

extern MouseMotionRecord MouseMotion;

// Delta = Total - Previous, then Previous = Total, for X, Y and Wheel in that order.
void RollOverMouseMotion();
