/*
 * Owns the DrawBuffers record. LoadStartingGraphics creates the vertex, constant and index buffers
 * in that order, stopping at the first failure and keeping the buffers already made. It then binds
 * them and gives the scene matrices their starting values. It needs the device and context that
 * InitializeD3D11 stores in GraphicsContext.
 */
#include "graphics/draw_buffers.h"

#include "graphics/color_vertex.h"
#include "graphics/device.h"
#include "services/app_state.h"
#include "services/debug_console.h"
#include "services/failure_report.h"
#include "services/settings.h"

DrawBuffersRecord DrawBuffers;

namespace {
// This is pi / 4 rounded to single precision, in radians.
constexpr float FieldOfView = 0.785398185f; // pi / 4
constexpr float NearPlane = 0.001f;
constexpr float FarPlane = 10000.0f;
} // namespace

DrawConstants MakeDrawConstants(const Matrix4& world, const Matrix4& view,
                                const Matrix4& projection, Float4 tint) {
    return DrawConstants{MatrixTranspose(world), MatrixTranspose(view), MatrixTranspose(projection),
                         tint};
}

void BindDrawBuffers() {
    GpuContext* context = GraphicsContext.context;
    // The buffers are bound once here. The draw code in draw_primitives.cpp, disc.cpp and
    // draw_batch.cpp uploads into them but never binds them.
    BindVertexBuffer(context, 0, DrawBuffers.vertexBuffer, ColorVertexStride, 0);
    BindIndexBuffer(context, DrawBuffers.indexBuffer, IndexFormat::Unsigned32, 0);
    BindConstantBuffer(context, 0, DrawBuffers.constantBuffer);
}

void SetStartingMatrices(float aspectRatio, float windowWidth, float windowHeight) {
    SceneMatrices.gridWorld = MatrixIdentity();
    SceneMatrices.objectWorld = MatrixIdentity();
    const Matrix4 view =
        MatrixLookAt(Float3{0.0f, 0.0f, -1.0f}, Float3{0.0f, 0.0f, 0.0f}, Float3{0.0f, 1.0f, 0.0f});
    SceneMatrices.view = view;
    SceneMatrices.screenView = view;
    SceneMatrices.projection = MatrixPerspective(FieldOfView, aspectRatio, NearPlane, FarPlane);
    SceneMatrices.screenProjection =
        MatrixOrthographic(windowWidth, windowHeight, NearPlane, FarPlane);
}

Status LoadStartingGraphics() {
    LogWrite(L"Loading starting graphics... ");
    GpuDevice* device = GraphicsContext.device;
    if (FailureReported(LastStatus, FailureVertexBuffer,
                        CreateGpuBuffer(device, BufferBinding::Vertex,
                                        DrawVertexCapacity * ColorVertexStride,
                                        &DrawBuffers.vertexBuffer))) {
        return LastStatus;
    }
    if (FailureReported(LastStatus, FailureConstantBuffer,
                        CreateGpuBuffer(device, BufferBinding::Constant, sizeof(DrawConstants),
                                        &DrawBuffers.constantBuffer))) {
        return LastStatus;
    }
    if (FailureReported(LastStatus, FailureIndexBuffer,
                        CreateGpuBuffer(device, BufferBinding::Index,
                                        DrawIndexCapacity * sizeof(uint32_t),
                                        &DrawBuffers.indexBuffer))) {
        return LastStatus;
    }
    BindDrawBuffers();

    SetStartingMatrices(Settings.AspectRatio, static_cast<float>(Settings.WindowWidth),
                        static_cast<float>(Settings.WindowHeight));

    LogWrite(L"done\n");
    return StatusOk;
}
