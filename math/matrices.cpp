/*
 * Implements the vector helpers, the row-vector matrix builders and the shared SceneMatrices. A
 * Matrix4 starts all zero, so each builder sets only its non-zero entries. MatrixMultiply(a, b)
 * applies a and then b to a row vector, so a chain is written in the order its steps apply, and
 * TransformRow applies the result.
 */
#include "math/matrices.h"

#include <cmath>

SceneMatricesRecord SceneMatrices;

Float3 operator+(Float3 a, Float3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Float3 operator-(Float3 a, Float3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Float3 operator*(Float3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(Float3 a, Float3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Float3 Cross(Float3 a, Float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Float3 v) {
    return std::sqrt(Dot(v, v));
}

// !(length > 0) sends a zero or NaN length to the zero vector; (3, 0, 4) has length 5 and gives
// (0.6, 0, 0.8).
Float3 Normalize(Float3 v) {
    const float length = Length(v);
    if (!(length > 0.0f)) {
        return Float3{};
    }
    return v * (1.0f / length);
}

Matrix4 MatrixIdentity() {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        r.m[i][i] = 1.0f;
    }
    return r;
}

// The fourth row adds the offset to a point with w 1: (1, 2, 3, 1) times a translation by (5, 0,
// 0) is (6, 2, 3, 1).
Matrix4 MatrixTranslation(float x, float y, float z) {
    Matrix4 r = MatrixIdentity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix4 MatrixScaling(float sx, float sy, float sz) {
    Matrix4 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    r.m[3][3] = 1.0f;
    return r;
}

// At a quarter turn c is 0 and s is 1, so the row vector (1, 0, 0) becomes (0, 0, -1).
Matrix4 MatrixRotationY(float angle) {
    const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(angle)));
    Matrix4 r = MatrixIdentity();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix4 MatrixRotationZ(float angle) {
    const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(angle)));
    Matrix4 r = MatrixIdentity();
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// The axes fill the columns, so a point comes out as its dot products with them, and the fourth
// row moves eye to the origin. An up parallel to direction makes the x and y axes both zero.
Matrix4 BuildViewMatrix(Float3 eye, Float3 direction, Float3 up) {
    const Float3 zAxis = Normalize(direction);
    const Float3 xAxis = Normalize(Cross(up, zAxis));
    const Float3 yAxis = Cross(zAxis, xAxis);
    Matrix4 r;
    r.m[0][0] = xAxis.x;
    r.m[0][1] = yAxis.x;
    r.m[0][2] = zAxis.x;
    r.m[1][0] = xAxis.y;
    r.m[1][1] = yAxis.y;
    r.m[1][2] = zAxis.y;
    r.m[2][0] = xAxis.z;
    r.m[2][1] = yAxis.z;
    r.m[2][2] = zAxis.z;
    r.m[3][0] = -Dot(xAxis, eye);
    r.m[3][1] = -Dot(yAxis, eye);
    r.m[3][2] = -Dot(zAxis, eye);
    r.m[3][3] = 1.0f;
    return r;
}

Matrix4 MatrixLookAt(Float3 eye, Float3 focus, Float3 up) {
    return BuildViewMatrix(eye, focus - eye, up);
}

// h is the cotangent of half the field of view. With a quarter-turn view, aspect 2, near 1 and far
// 101, h is 1, w is 0.5 and q is 1.01. A view depth of 1 gives z 0 with w 1, and a depth of 101
// gives z 101 with w 101, so depth runs from 0 to 1.
Matrix4 MatrixPerspective(float fieldOfViewY, float aspectRatio, float nearZ, float farZ) {
    const double half = 0.5 * static_cast<double>(fieldOfViewY);
    const auto h = static_cast<float>(std::cos(half) / std::sin(half));
    const float w = h / aspectRatio;
    const float q = farZ / (farZ - nearZ);
    Matrix4 r;
    r.m[0][0] = w;
    r.m[1][1] = h;
    r.m[2][2] = q;
    r.m[2][3] = 1.0f;
    r.m[3][2] = -q * nearZ;
    return r;
}

// Maps depth near..far to 0..1 and x from -width/2..width/2 to -1..1; a width of 800 sends x 400
// to 1.
Matrix4 MatrixOrthographic(float width, float height, float nearZ, float farZ) {
    const float q = 1.0f / (farZ - nearZ);
    Matrix4 r;
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    r.m[2][2] = q;
    r.m[3][2] = -q * nearZ;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix4 MatrixTranspose(const Matrix4& m) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m.m[j][i];
        }
    }
    return r;
}

Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[i][k] * b.m[k][j];
            }
            r.m[i][j] = sum;
        }
    }
    return r;
}

// out[j] sums in[k] times m[k][j]; a w of 0 skips the fourth row, so directions pass without
// translation.
Float4 TransformRow(Float4 v, const Matrix4& m) {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4] = {};
    for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 4; ++k) {
            out[j] += in[k] * m.m[k][j];
        }
    }
    return {out[0], out[1], out[2], out[3]};
}
