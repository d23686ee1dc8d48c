// The frame's arithmetic: the mouse readouts' positions.
#include <gtest/gtest.h>

#include "graphics/frame.h"

namespace {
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
