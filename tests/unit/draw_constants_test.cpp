// The constants of one draw as the shaders read them, and the scene matrices at start.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "graphics/draw_buffers.h"
#include "math/matrices.h"

namespace {
// Builds a matrix whose sixteen entries all differ and encode their place as first + 4r + c, so a
// misplaced float shows where it came from; for example, Numbered(100.0f) holds 106 at row 1,
// column 2.
Matrix4 Numbered(float first) {
    Matrix4 m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m.m[r][c] = first + static_cast<float>(r * 4 + c);
        }
    }
    return m;
}

TEST(DrawConstants, HoldTheColumnsOfEachMatrixThenTheTintIn208Bytes) {
    EXPECT_EQ(offsetof(DrawConstants, world), 0u);
    EXPECT_EQ(offsetof(DrawConstants, view), 64u);
    EXPECT_EQ(offsetof(DrawConstants, projection), 128u);
    EXPECT_EQ(offsetof(DrawConstants, tint), 192u);
    EXPECT_EQ(sizeof(DrawConstants), 208u);

    const Matrix4 matrices[3] = {Numbered(0.0f), Numbered(100.0f), Numbered(200.0f)};
    const DrawConstants constants =
        MakeDrawConstants(matrices[0], matrices[1], matrices[2], Float4{0.1f, 0.2f, 0.3f, 0.4f});
    // 52 floats of 4 bytes cover all 208 bytes: three 16-float matrix blocks, then the 4 tint
    // floats.
    float floats[52];
    std::memcpy(floats, &constants, sizeof floats);
    // Float 4c + r of each block is row r, column c of the row-major matrix.
    for (int block = 0; block < 3; ++block) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // Each block is stored transposed, one column after another. For example, block
                // 1's row 0, column 1 (value 101) sits at float 16 + 1 * 4 + 0 = 20.
                EXPECT_EQ(floats[block * 16 + c * 4 + r], matrices[block].m[r][c])
                    << "block " << block << " row " << r << " column " << c;
            }
        }
    }
    EXPECT_EQ(floats[48], 0.1f);
    EXPECT_EQ(floats[49], 0.2f);
    EXPECT_EQ(floats[50], 0.3f);
    EXPECT_EQ(floats[51], 0.4f);
}

// Uses EXPECT rather than ASSERT, so every mismatched entry is reported. With a tolerance of zero,
// each entry must match exactly.
void ExpectMatrix(const Matrix4& actual, const float (&expected)[4][4], float tolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual.m[r][c], expected[r][c], tolerance) << "row " << r << " col " << c;
        }
    }
}

TEST(StartingMatrices, MatchTheWindowAndTheFixedCamera) {
    // Resets the shared record so that values left by an earlier test cannot satisfy the checks.
    SceneMatrices = SceneMatricesRecord{};
    SetStartingMatrices(800.0f / 600.0f, 800.0f, 600.0f);

    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectMatrix(SceneMatrices.objectWorld, identity, 0.0f);
    ExpectMatrix(SceneMatrices.gridWorld, identity, 0.0f);
    // Looking from (0, 0, -1) at the origin is the translation (0, 0, 1).
    const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}};
    ExpectMatrix(SceneMatrices.view, view, 0.0f);
    ExpectMatrix(SceneMatrices.screenView, view, 0.0f);

    const float q = 10000.0f / (10000.0f - 0.001f);
    // The x scale is the y scale divided by the aspect ratio 800/600: 2.4142136 * 0.75 =
    // 1.8106602. The depth row and column use q, so that with near 0.001 and far 10000, z = near
    // maps to depth 0 and z = far maps to depth 1.
    const float perspective[4][4] = {
        {1.8106601f, 0, 0, 0}, {0, 2.4142136f, 0, 0}, {0, 0, q, 1}, {0, 0, -q * 0.001f, 0}};
    ExpectMatrix(SceneMatrices.projection, perspective, 1e-6f);
    const float qo = 1.0f / (10000.0f - 0.001f);
    const float orthographic[4][4] = {
        {2.0f / 800.0f, 0, 0, 0}, {0, 2.0f / 600.0f, 0, 0}, {0, 0, qo, 0}, {0, 0, -qo * 0.001f, 1}};
    // The orthographic entries are small (2/800 = 0.0025, and qo is about 1e-4), so the tolerance
    // is much tighter than for the perspective matrix.
    ExpectMatrix(SceneMatrices.screenProjection, orthographic, 1e-9f);

    // Screen space: the pixel (400, 300) from the centre is the top-right corner, at a depth
    // between 0 and 1.
    const Matrix4 screen = MatrixMultiply(SceneMatrices.screenView, SceneMatrices.screenProjection);
    // Traced as a row vector: the view moves z from 0 to 1, then x = 400 * 2/800 = 1, y = 300 *
    // 2/600 = 1, z = qo * (1 - 0.001), about 1e-4, and w = 1.
    const Float4 corner = TransformRow(Float4{400.0f, 300.0f, 0.0f, 1.0f}, screen);
    EXPECT_FLOAT_EQ(corner.x / corner.w, 1.0f);
    EXPECT_FLOAT_EQ(corner.y / corner.w, 1.0f);
    EXPECT_GT(corner.z / corner.w, 0.0f);
    EXPECT_LT(corner.z / corner.w, 1.0f);
}
} // namespace
