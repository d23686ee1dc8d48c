#pragma once
// Single-precision 4x4 matrices: row-major storage, row vectors (p' = p x M, translation in
// the fourth row, A x B applies A first), left-handed constructions.

struct Float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Float4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

struct alignas(16) Matrix4 {
    float m[4][4] = {};
};

Float3 operator+(Float3 a, Float3 b);
Float3 operator-(Float3 a, Float3 b);
Float3 operator*(Float3 a, float s);
float Dot(Float3 a, Float3 b);
Float3 Cross(Float3 a, Float3 b);
float Length(Float3 v);
// A zero vector normalises to zero.
Float3 Normalize(Float3 v);

Matrix4 MatrixIdentity();
Matrix4 MatrixTranslation(float x, float y, float z);
Matrix4 MatrixScaling(float sx, float sy, float sz);
Matrix4 MatrixRotationY(float angle);
Matrix4 MatrixRotationZ(float angle);
// The left-handed look-to matrix: the camera at eye, looking along direction.
Matrix4 BuildViewMatrix(Float3 eye, Float3 direction, Float3 up);
Matrix4 MatrixLookAt(Float3 eye, Float3 focus, Float3 up);
Matrix4 MatrixPerspective(float fieldOfViewY, float aspectRatio, float nearZ, float farZ);
Matrix4 MatrixOrthographic(float width, float height, float nearZ, float farZ);
Matrix4 MatrixTranspose(const Matrix4& m);
Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b);
// The row vector v times m.
Float4 TransformRow(Float4 v, const Matrix4& m);

// The transforms that rendering, the camera, the physics step and the HUD share.
struct SceneMatricesRecord {
    Matrix4 objectWorld; // world matrix of the draw or placement at hand; scratch
    Matrix4 gridWorld;   // ground lines and overlay
    Matrix4 view;        // rebuilt by the camera every running frame
    Matrix4 projection;
    Matrix4 screenView; // screen space: origin at the window centre, y up, pixels
    Matrix4 screenProjection;
};

extern SceneMatricesRecord SceneMatrices;
