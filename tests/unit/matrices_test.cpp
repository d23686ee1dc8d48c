#include <gtest/gtest.h>

#include <cmath>

#include "math/matrices.h"

namespace {
void ExpectRow(const Float4& v, float x, float y, float z, float w, float tolerance = 1e-6f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

bool AllFinite(const Matrix4& m) {
    for (const auto& row : m.m) {
        for (float value : row) {
            if (!std::isfinite(value)) {
                return false;
            }
        }
    }
    return true;
}

TEST(Matrices, ScreenSpaceMapsPixelsToDeviceCoordinates) {
    const Matrix4 view = MatrixLookAt({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
    // The initial look-at is the translation (0, 0, 1).
    const Matrix4 translation = MatrixTranslation(0, 0, 1);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_FLOAT_EQ(view.m[i][j], translation.m[i][j]);
        }
    }
    const Matrix4 screen = MatrixMultiply(view, MatrixOrthographic(800, 600, 0.001f, 10000.0f));
    struct Case {
        float x, y, ndcX, ndcY;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {400, 300, 1, 1}, {-400, -300, -1, -1}, {100, -150, 0.25f, -0.5f}};
    for (const Case& c : cases) {
        const Float4 clip = TransformRow({c.x, c.y, 0, 1}, screen);
        ExpectRow(clip, c.ndcX, c.ndcY, clip.z, 1);
        EXPECT_GE(clip.z, 0.0f);
        EXPECT_LE(clip.z, 1.0f);
    }
}

TEST(Matrices, OrthographicDepthRunsFromNearAtZeroToFarAtOne) {
    // View-space depth z maps to (z - near) / (far - near); w stays 1.
    const Matrix4 p = MatrixOrthographic(800, 600, 2.0f, 10.0f);
    const float depths[][2] = {{2.0f, 0.0f}, {10.0f, 1.0f}, {6.0f, 0.5f}, {0.0f, -0.25f}};
    for (const auto& [z, expected] : depths) {
        ExpectRow(TransformRow({0, 0, z, 1}, p), 0, 0, expected, 1);
    }
    // The screen projection: the drawing plane, one unit in front of the eye, lies just past
    // the near plane.
    const Matrix4 screen = MatrixOrthographic(800, 600, 0.001f, 10000.0f);
    EXPECT_NEAR(TransformRow({0, 0, 1, 1}, screen).z, 0.999f / 9999.999f, 1e-9f);
    EXPECT_NEAR(TransformRow({0, 0, 0.001f, 1}, screen).z, 0.0f, 1e-9f);
}

TEST(Matrices, PerspectiveOfTheDefaultWindow) {
    const Matrix4 p = MatrixPerspective(0.785398185f, 800.0f / 600.0f, 0.001f, 10000.0f);
    EXPECT_NEAR(p.m[1][1], 2.4142136f, 1e-6f);
    EXPECT_NEAR(p.m[0][0], 1.8106601f, 1e-6f);
    // A point on the initial view axis at z = 0 lies one unit in front of the eye.
    const Matrix4 view = MatrixLookAt({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
    const Float4 clip = TransformRow({0, 0, 0, 1}, MatrixMultiply(view, p));
    const float q = 10000.0f / (10000.0f - 0.001f);
    EXPECT_NEAR(clip.z / clip.w, q * (1.0f - 0.001f), 1e-6f);
    EXPECT_NEAR(clip.z / clip.w, 0.999f, 1e-3f);
}

TEST(Matrices, RotationsFollowTheRowVectorConvention) {
    ExpectRow(TransformRow({1, 0, 0, 1}, MatrixRotationZ(3.14159265f)), -1, 0, 0, 1);
    ExpectRow(TransformRow({1, 2, 3, 1}, MatrixRotationZ(3.14159265f)), -1, -2, 3, 1, 1e-5f);
    ExpectRow(TransformRow({0, 0, 1, 1}, MatrixRotationY(1.5707964f)), 1, 0, 0, 1);
    // A x B applies A first: scale, then translate.
    const Matrix4 m = MatrixMultiply(MatrixScaling(2, 3, 4), MatrixTranslation(1, 1, 1));
    ExpectRow(TransformRow({1, 1, 1, 1}, m), 3, 4, 5, 1);
    const Matrix4 t = MatrixTranspose(MatrixTranslation(5, 6, 7));
    EXPECT_EQ(t.m[0][3], 5.0f);
    EXPECT_EQ(t.m[2][3], 7.0f);
}

TEST(Matrices, LookToIsLeftHandedAndMovesTheEyeToTheOrigin) {
    const Matrix4 view = BuildViewMatrix({1, 2, 3}, {0, 0, 5}, {0, 1, 0});
    ExpectRow(TransformRow({1, 2, 3, 1}, view), 0, 0, 0, 1);
    ExpectRow(TransformRow({1, 2, 4, 1}, view), 0, 0, 1, 1); // ahead is +z
    ExpectRow(TransformRow({2, 2, 3, 1}, view), 1, 0, 0, 1); // right is +x
}

TEST(Matrices, DegenerateLookDirectionsGiveNoNaN) {
    // Eye and focus at the same point, and a direction along the up vector.
    EXPECT_TRUE(AllFinite(MatrixLookAt({1, 1, 1}, {1, 1, 1}, {0, 1, 0})));
    EXPECT_TRUE(AllFinite(BuildViewMatrix({0, 0, 0}, {0, 3, 0}, {0, 1, 0})));
    const Float3 zero = Normalize({0, 0, 0});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}
} // namespace
