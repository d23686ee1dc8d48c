// Dynamic buffers with write-discard mapping, their bindings, and the draws that read them.
#include "platform/gpu.h"
#include "platform/sdl_gl/gpu_objects.h"

#include <new>

namespace {
GLenum TopologyToGl(PrimitiveTopology topology) {
    switch (topology) {
    case PrimitiveTopology::TriangleList:
        return GL_TRIANGLES;
    case PrimitiveTopology::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveTopology::LineList:
        return GL_LINES;
    case PrimitiveTopology::LineStrip:
        return GL_LINE_STRIP;
    }
    return GL_TRIANGLES;
}
} // namespace

Status CreateGpuBuffer(GpuDevice* device, BufferBinding binding, uint32_t bytes,
                       GpuBuffer** buffer) {
    if (device == nullptr || buffer == nullptr || bytes == 0 || binding > BufferBinding::Constant ||
        (binding == BufferBinding::Constant && (bytes % 16 != 0 || bytes > 65536))) {
        return StatusInvalidArgument;
    }
    auto* created = new (std::nothrow) GpuBuffer{device, 0, binding, bytes, false};
    if (created == nullptr) {
        return StatusOutOfMemory;
    }
    ClearGlErrors();
    glCreateBuffers(1, &created->name);
    glNamedBufferData(created->name, bytes, nullptr, GL_STREAM_DRAW);
    const Status status = GlErrorStatus();
    if (status < 0) {
        glDeleteBuffers(1, &created->name);
        delete created;
        return status;
    }
    RetainGpuDevice(device);
    *buffer = created;
    return StatusOk;
}

void BindVertexBuffer(GpuContext* context, uint32_t slot, GpuBuffer* buffer, uint32_t stride,
                      uint32_t offset) {
    if (context == nullptr) {
        return;
    }
    glBindVertexArray(context->vertexArray);
    glVertexArrayVertexBuffer(context->vertexArray, slot, buffer != nullptr ? buffer->name : 0,
                              static_cast<GLintptr>(offset), static_cast<GLsizei>(stride));
}

void BindIndexBuffer(GpuContext* context, GpuBuffer* buffer, IndexFormat format, uint32_t offset) {
    if (context == nullptr) {
        return;
    }
    glBindVertexArray(context->vertexArray);
    glVertexArrayElementBuffer(context->vertexArray, buffer != nullptr ? buffer->name : 0);
    context->indexType = format == IndexFormat::Unsigned16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    context->indexSize = format == IndexFormat::Unsigned16 ? 2 : 4;
    context->indexOffset = offset;
}

void BindConstantBuffer(GpuContext* context, uint32_t slot, GpuBuffer* buffer) {
    if (context != nullptr) {
        glBindBufferBase(GL_UNIFORM_BUFFER, slot, buffer != nullptr ? buffer->name : 0);
    }
}

void SetPrimitiveTopology(GpuContext* context, PrimitiveTopology topology) {
    if (context != nullptr) {
        context->mode = TopologyToGl(topology);
    }
}

Status MapGpuBufferDiscard(GpuContext* context, GpuBuffer* buffer, void** data) {
    if (context == nullptr || buffer == nullptr || data == nullptr || buffer->mapped) {
        return StatusInvalidArgument;
    }
    // Orphaning: the buffer object gets new storage while draws already issued keep the
    // old one, so the mapping below never has to wait for them.
    glNamedBufferData(buffer->name, buffer->bytes, nullptr, GL_STREAM_DRAW);
    void* mapped = glMapNamedBufferRange(buffer->name, 0, buffer->bytes,
                                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT |
                                             GL_MAP_UNSYNCHRONIZED_BIT);
    if (mapped == nullptr) {
        *data = nullptr;
        return GlErrorStatus() == StatusOutOfMemory ? StatusOutOfMemory : StatusFail;
    }
    buffer->mapped = true;
    *data = mapped;
    return StatusOk;
}

void UnmapGpuBuffer(GpuContext* context, GpuBuffer* buffer) {
    if (context != nullptr && buffer != nullptr && buffer->mapped) {
        glUnmapNamedBuffer(buffer->name);
        buffer->mapped = false;
    }
}

void GpuDraw(GpuContext* context, uint32_t vertexCount, uint32_t startVertex) {
    if (context != nullptr && vertexCount > 0) {
        glDrawArrays(context->mode, static_cast<GLint>(startVertex),
                     static_cast<GLsizei>(vertexCount));
    }
}

void GpuDrawIndexed(GpuContext* context, uint32_t indexCount, uint32_t startIndex,
                    int32_t baseVertex) {
    if (context == nullptr || indexCount == 0) {
        return;
    }
    const uintptr_t offset = context->indexOffset + uintptr_t{startIndex} * context->indexSize;
    glDrawElementsBaseVertex(context->mode, static_cast<GLsizei>(indexCount), context->indexType,
                             reinterpret_cast<const void*>(offset), baseVertex);
}

void ReleaseGpuBuffer(GpuBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    if (buffer->mapped) {
        glUnmapNamedBuffer(buffer->name);
    }
    glDeleteBuffers(1, &buffer->name);
    GpuDevice* device = buffer->device;
    delete buffer;
    ReleaseGpuDevice(device);
}
