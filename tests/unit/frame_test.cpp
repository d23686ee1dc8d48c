// The frame's arithmetic: the turning marker's angle and the mouse readouts' positions.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/frame.h"

namespace {
constexpr float TwoPi = 6.28318548f;         // 2 pi rounded to float: just above 2 pi
constexpr float BelowTwoPi = 6.28318501f;    // the float below it: less than 2 pi
constexpr float ThreeQuarters = 4.71238899f; // 3 pi / 2 as float

TEST(MarkerAngle, QuarterTurnASecondWhileRunningSnappingToZeroAtTwoPi) {
    struct Case {
        float angle;
        double delta;
        bool running;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 1.0, true, 1.57079637f},        // a quarter turn in one second
        {0.0f, 0.25, true, 0.392699093f},      // pi / 8 in a quarter second
        {1.0f, 0.0, true, 1.0f},               // no time, no turn
        {ThreeQuarters, 1.0, true, 0.0f},      // reaches 2 pi: exactly 0, not reduced
        {ThreeQuarters, 1.5, true, 0.0f},      // past 2 pi: still exactly 0
        {BelowTwoPi, 0.0, true, BelowTwoPi},   // just below 2 pi stays
        {1.0f, 1.0, false, 1.0f},              // paused: the angle is kept
        {TwoPi, 0.5, false, 0.0f},             // paused: a stored 2 pi still snaps
        {BelowTwoPi, 10.0, false, BelowTwoPi}, // paused below 2 pi: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.angle << " + " << c.delta << (c.running ? " running" : " paused"));
        EXPECT_EQ(NextMarkerAngle(c.angle, c.delta, c.running), c.expected);
    }
}

TEST(MarkerAngle, SumIsTakenInDoublePrecision) {
    // A step just over half a float step of 3.0: the double sum rounds up to the next float;
    // a float sum would round the step to exactly half and the tie back down to 3.0.
    const double step = std::ldexp(1.0, -23) + std::ldexp(1.0, -40);
    EXPECT_EQ(NextMarkerAngle(3.0f, step / 1.5707963267948966, true), std::nextafter(3.0f, 4.0f));
}

TEST(ReadoutPosition, IntegerHalfOfTheWindowPlusTheOffset) {
    struct Case {
        int32_t size;
        int32_t offset;
        float expected;
    };
    const Case cases[] = {
        {800, 260, 660.0f},  {801, 260, 660.0f}, // an odd width truncates: 801 gives 400
        {600, -180, 120.0f}, {601, -150, 150.0f}, {1600, 320, 1120.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadoutPosition(c.size, c.offset), c.expected) << c.size << " " << c.offset;
    }
}
} // namespace
