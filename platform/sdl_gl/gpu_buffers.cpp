// Dynamic buffers with write-discard mapping (rings, see gpu_ring.cpp), their bindings, and
// the draws that read them: each draw points at the current region of every buffer it reads
// (base vertex, index offset, bound range of the constants).
#include "platform/gpu.h"
#include "platform/sdl_gl/gpu_objects.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {
// Any value outside the four listed topologies falls back to GL_TRIANGLES.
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

// Rejects a null device or out-pointer, zero bytes, a binding past Constant, and constant buffers
// that are not a multiple of 16 bytes or exceed 65536. If the ring cannot be made, the record is
// deleted, the ring's status is returned and *buffer is left untouched. The device is retained
// only on success, which balances the ReleaseGpuDevice in ReleaseGpuBuffer.
Status CreateGpuBuffer(GpuDevice* device, BufferBinding binding, uint32_t bytes,
                       GpuBuffer** buffer) {
    if (device == nullptr || buffer == nullptr || bytes == 0 || binding > BufferBinding::Constant ||
        (binding == BufferBinding::Constant && (bytes % 16 != 0 || bytes > 65536))) {
        return StatusInvalidArgument;
    }
    auto* created = new (std::nothrow) GpuBuffer;
    if (created == nullptr) {
        return StatusOutOfMemory;
    }
    created->device = device;
    created->binding = binding;
    created->bytes = bytes;
    const Status status = CreateRing(*created);
    if (status < 0) {
        delete created;
        return status;
    }
    RetainGpuDevice(device);
    *buffer = created;
    return StatusOk;
}

// Records the slot's buffer, stride and offset so PrepareDraw can re-point the binding at later
// regions. For example, slot 1 with offset 8 and an open region at storage offset 256 is bound at
// 264. Slot 0 is bound at its offset alone, and draws reach its region through the base vertex. A
// null buffer unbinds the slot with name 0.
void BindVertexBuffer(GpuContext* context, uint32_t slot, GpuBuffer* buffer, uint32_t stride,
                      uint32_t offset) {
    if (context == nullptr || slot >= MaxVertexSlots) {
        return;
    }
    context->vertexBuffers[slot] = buffer;
    context->vertexStrides[slot] = stride;
    context->vertexOffsets[slot] = offset;
    uint64_t at = offset;
    if (buffer != nullptr) {
        // The ring starts vertex regions on this stride, so slot 0's region divides evenly into a
        // base vertex in PrepareDraw.
        buffer->stride = stride;
        // Slot 0 follows its regions through the base vertex; other slots by re-binding.
        at += slot == 0 ? 0 : RingOffset(*buffer);
    }
    context->vertexBoundAt[slot] = at;
    glBindVertexArray(context->vertexArray);
    glVertexArrayVertexBuffer(context->vertexArray, slot, buffer != nullptr ? buffer->name : 0,
                              static_cast<GLintptr>(at), static_cast<GLsizei>(stride));
}

// The offset is in bytes. Any format other than Unsigned16 is treated as 32-bit indices, and
// indexSize later turns startIndex into a byte position.
void BindIndexBuffer(GpuContext* context, GpuBuffer* buffer, IndexFormat format, uint32_t offset) {
    if (context == nullptr) {
        return;
    }
    glBindVertexArray(context->vertexArray);
    glVertexArrayElementBuffer(context->vertexArray, buffer != nullptr ? buffer->name : 0);
    context->indexBuffer = buffer;
    context->indexType = format == IndexFormat::Unsigned16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    context->indexSize = format == IndexFormat::Unsigned16 ? 2 : 4;
    context->indexOffset = offset;
}

// Binds the whole buffer at its current region and remembers that offset. PrepareDraw then rebinds
// only after a discard map has moved the region.
void BindConstantBuffer(GpuContext* context, uint32_t slot, GpuBuffer* buffer) {
    if (context == nullptr || slot >= MaxConstantSlots) {
        return;
    }
    context->constantBuffers[slot] = buffer;
    if (buffer == nullptr) {
        glBindBufferBase(GL_UNIFORM_BUFFER, slot, 0);
        return;
    }
    context->constantBoundAt[slot] = RingOffset(*buffer);
    glBindBufferRange(GL_UNIFORM_BUFFER, slot, buffer->name,
                      static_cast<GLintptr>(context->constantBoundAt[slot]), buffer->bytes);
}

void SetPrimitiveTopology(GpuContext* context, PrimitiveTopology topology) {
    if (context != nullptr) {
        context->mode = TopologyToGl(topology);
    }
}

// A second map is refused while one is open. The fresh region is taken before the pointer is
// formed, so regions that draws in flight still read are not overwritten. GL bindings keep
// pointing at the old region until the next draw's PrepareDraw.
Status MapGpuBufferDiscard(GpuContext* context, GpuBuffer* buffer, void** data) {
    if (context == nullptr || buffer == nullptr || data == nullptr || buffer->mapped) {
        return StatusInvalidArgument;
    }
    TakeRingRegion(*context, *buffer);
    buffer->mapped = true;
    *data = buffer->storage + RingOffset(*buffer);
    return StatusOk;
}

void UnmapGpuBuffer(GpuContext* context, GpuBuffer* buffer) {
    // The mapping is coherent: what was written is seen by the draws that follow.
    if (context != nullptr && buffer != nullptr) {
        // Only the flag changes; the persistent mapping and its storage pointer stay valid.
        buffer->mapped = false;
    }
}

namespace {
// Points the bindings at the buffers' current regions and notes what the draw reads of them:
// vertices up to lastVertex (relative to the draw's base) and every constant buffer whole.
// Returns the base vertex that slot 0's region adds.
int64_t PrepareDraw(GpuContext& context, uint64_t lastVertex) {
    // Stays 0 when slot 0 is empty, has stride 0, or its region does not divide by the stride.
    int64_t regionBase = 0;
    for (uint32_t slot = 0; slot < MaxVertexSlots; ++slot) {
        GpuBuffer* buffer = context.vertexBuffers[slot];
        if (buffer == nullptr) {
            continue;
        }
        const uint32_t stride = context.vertexStrides[slot];
        const uint64_t region = RingOffset(*buffer);
        // With stride 12 and region 384, the base vertex is 32, and the binding returns to the
        // plain offset. An uneven region falls through to the else branch, which shifts the
        // binding by the region instead.
        if (slot == 0 && stride != 0 && region % stride == 0) {
            regionBase = static_cast<int64_t>(region / stride);
            if (context.vertexBoundAt[0] != context.vertexOffsets[0]) {
                context.vertexBoundAt[0] = context.vertexOffsets[0];
                glVertexArrayVertexBuffer(context.vertexArray, 0, buffer->name,
                                          static_cast<GLintptr>(context.vertexBoundAt[0]),
                                          static_cast<GLsizei>(stride));
            }
        } else if (context.vertexBoundAt[slot] != region + context.vertexOffsets[slot]) {
            context.vertexBoundAt[slot] = region + context.vertexOffsets[slot];
            glVertexArrayVertexBuffer(context.vertexArray, slot, buffer->name,
                                      static_cast<GLintptr>(context.vertexBoundAt[slot]),
                                      static_cast<GLsizei>(stride));
        }
        // This is the bytes read from the region. With offset 0, lastVertex 9 and stride 12, the
        // draw reads 120 bytes.
        MarkRingRead(context, *buffer, context.vertexOffsets[slot] + (lastVertex + 1) * stride);
    }
    for (uint32_t slot = 0; slot < MaxConstantSlots; ++slot) {
        GpuBuffer* buffer = context.constantBuffers[slot];
        if (buffer == nullptr) {
            continue;
        }
        const uint64_t region = RingOffset(*buffer);
        if (context.constantBoundAt[slot] != region) {
            context.constantBoundAt[slot] = region;
            glBindBufferRange(GL_UNIFORM_BUFFER, slot, buffer->name, static_cast<GLintptr>(region),
                              buffer->bytes);
        }
        // Shaders may read any part of a constant buffer, so the whole region counts as read.
        MarkRingRead(context, *buffer, buffer->bytes);
    }
    return regionBase;
}

// The largest index among count indices from the first, as written in the bound region.
uint64_t LargestIndex(const GpuContext& context, const GpuBuffer& buffer, uint64_t first,
                      uint32_t count) {
    // Reads the indices from the mapped storage the caller wrote. The count is clamped to what
    // fits after first: with 64 bytes, first 60 and 2-byte indices, only 2 are read. When first is
    // at or past the end, the result is 0.
    const uint8_t* at = buffer.storage + RingOffset(buffer) + first;
    const uint64_t available =
        (buffer.bytes - std::min<uint64_t>(first, buffer.bytes)) / context.indexSize;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, available));
    uint32_t largest = 0;
    if (context.indexSize == 2) {
        const auto* indices = reinterpret_cast<const uint16_t*>(at);
        for (uint32_t i = 0; i < n; ++i) {
            largest = std::max<uint32_t>(largest, indices[i]);
        }
    } else {
        const auto* indices = reinterpret_cast<const uint32_t*>(at);
        for (uint32_t i = 0; i < n; ++i) {
            largest = std::max(largest, indices[i]);
        }
    }
    return largest;
}
} // namespace

void GpuDraw(GpuContext* context, uint32_t vertexCount, uint32_t startVertex) {
    if (context == nullptr || vertexCount == 0) {
        return;
    }
    // The sum is taken in 64 bits so it cannot wrap. For example, start 4 and count 6 give last
    // vertex 9; with base 32, GL starts at vertex 36.
    const int64_t base = PrepareDraw(*context, uint64_t{startVertex} + vertexCount - 1);
    glDrawArrays(context->mode, static_cast<GLint>(base + startVertex),
                 static_cast<GLsizei>(vertexCount));
}

void GpuDrawIndexed(GpuContext* context, uint32_t indexCount, uint32_t startIndex,
                    int32_t baseVertex) {
    if (context == nullptr || indexCount == 0) {
        return;
    }
    GpuBuffer* indices = context->indexBuffer;
    // This is the byte position within the region: index offset 0, startIndex 10 and 16-bit
    // indices give 20.
    const uint64_t first = context->indexOffset + uint64_t{startIndex} * context->indexSize;
    uint64_t region = 0;
    uint64_t lastVertex = 0;
    if (indices != nullptr) {
        region = RingOffset(*indices);
        const int64_t last =
            static_cast<int64_t>(LargestIndex(*context, *indices, first, indexCount)) + baseVertex;
        // A negative baseVertex that pulls the largest index below zero is clamped to 0.
        lastVertex = last > 0 ? static_cast<uint64_t>(last) : 0;
        MarkRingRead(*context, *indices, first + uint64_t{indexCount} * context->indexSize);
    }
    const int64_t base = PrepareDraw(*context, lastVertex);
    // The element buffer is bound whole, so the pointer argument adds the region's storage offset
    // to first.
    glDrawElementsBaseVertex(context->mode, static_cast<GLsizei>(indexCount), context->indexType,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(region + first)),
                             static_cast<GLint>(base + baseVertex));
}

// Clears the buffer from the immediate context's slots so later draws never reach the freed
// record.
void ReleaseGpuBuffer(GpuBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    // The immediate context forgets the buffer wherever it is bound.
    if (GpuContext* context = buffer->device->immediate; context != nullptr) {
        std::replace(std::begin(context->vertexBuffers), std::end(context->vertexBuffers), buffer,
                     static_cast<GpuBuffer*>(nullptr));
        std::replace(std::begin(context->constantBuffers), std::end(context->constantBuffers),
                     buffer, static_cast<GpuBuffer*>(nullptr));
        if (context->indexBuffer == buffer) {
            context->indexBuffer = nullptr;
        }
    }
    // The persistent mapping is ended before the GL buffer is deleted.
    glUnmapNamedBuffer(buffer->name);
    glDeleteBuffers(1, &buffer->name);
    // The device pointer is saved before the record is deleted, and the device is released last.
    GpuDevice* device = buffer->device;
    delete buffer;
    ReleaseGpuDevice(device);
}
