// Discard mapping without orphaning: each dynamic buffer is a ring of persistent, coherently
// mapped storage, made once. A discard map takes the next free region of the ring; the draws
// that read a region are fenced with their frame, and the region comes free when that fence
// has signalled. Nothing is allocated and no GL object is made per map or per draw: at most one
// fence a frame.
#include "platform/sdl_gl/gpu_objects.h"

#include <algorithm>

namespace {
constexpr uint32_t MinimumRingBytes = 256 * 1024;
constexpr uint32_t RingRegionsAtLeast = 32; // regions of the full size that fit in a ring
constexpr uint64_t WaitStepNs = 1000000000;

uint64_t RoundUp(uint64_t value, uint64_t step) {
    return (value + step - 1) / step * step;
}

// Retires the fences that have signalled; with wait, blocks for the oldest one first.
void CollectFences(GpuContext& context, bool wait) {
    while (context.fenceCount > 0) {
        GpuFence& oldest = context.fences[context.fenceFirst];
        const GLbitfield flags = wait ? GL_SYNC_FLUSH_COMMANDS_BIT : 0;
        GLenum result = glClientWaitSync(oldest.sync, flags, wait ? WaitStepNs : 0);
        while (wait && result == GL_TIMEOUT_EXPIRED) {
            result = glClientWaitSync(oldest.sync, flags, WaitStepNs);
        }
        if (result == GL_TIMEOUT_EXPIRED) {
            return;
        }
        // Signalled, or failed (a lost context): either way nothing will wait on it again.
        glDeleteSync(oldest.sync);
        context.completedEpoch = oldest.epoch;
        oldest = GpuFence{};
        context.fenceFirst = (context.fenceFirst + 1) % MaxFencesInFlight;
        --context.fenceCount;
        wait = false;
    }
}

// Frees what the finished epochs read.
void RetireFinished(const GpuContext& context, GpuBuffer& buffer) {
    uint32_t done = 0;
    while (done < buffer.retireCount && buffer.retires[done].epoch <= context.completedEpoch) {
        buffer.tail = buffer.retires[done].end;
        ++done;
    }
    if (done > 0) {
        std::copy(buffer.retires + done, buffer.retires + buffer.retireCount, buffer.retires);
        buffer.retireCount -= done;
    }
}

// Closes the open region: what draws read of it stays reserved until their epoch finishes;
// a region no draw read is simply taken again.
void CloseRegion(GpuBuffer& buffer) {
    if (buffer.used == 0) {
        return;
    }
    const uint64_t end = buffer.head + buffer.used;
    if (buffer.retireCount > 0 &&
        (buffer.retires[buffer.retireCount - 1].epoch == buffer.readEpoch ||
         buffer.retireCount == MaxRingRetires)) {
        // Same epoch, or no room: the last entry covers this span too (a later epoch only
        // frees it later).
        GpuRingRetire& last = buffer.retires[buffer.retireCount - 1];
        last.epoch = std::max(last.epoch, buffer.readEpoch);
        last.end = end;
    } else {
        buffer.retires[buffer.retireCount++] = GpuRingRetire{buffer.readEpoch, end};
    }
    buffer.head = end;
    buffer.used = 0;
}

// The position where a region of the buffer's size may start after position `from`: on the
// alignment (and the vertex stride, so that a base vertex can point at it), wrapping to the
// ring's start rather than running over its end.
uint64_t RegionStart(const GpuBuffer& buffer, uint64_t from) {
    const uint64_t step = buffer.stride != 0 && buffer.binding == BufferBinding::Vertex
                              ? buffer.stride
                              : buffer.alignment;
    const uint64_t lap = from / buffer.capacity * buffer.capacity;
    const uint64_t offset = RoundUp(from - lap, step);
    if (offset + buffer.bytes > buffer.capacity) {
        return lap + buffer.capacity;
    }
    return lap + offset;
}
} // namespace

Status CreateRing(GpuBuffer& buffer) {
    GLint uniformAlignment = 16;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uniformAlignment);
    buffer.alignment = buffer.binding == BufferBinding::Constant
                           ? static_cast<uint32_t>(std::max(uniformAlignment, 16))
                           : 16;
    const uint64_t wanted =
        std::max<uint64_t>(uint64_t{buffer.bytes} * RingRegionsAtLeast, MinimumRingBytes);
    buffer.capacity = static_cast<uint32_t>(RoundUp(wanted, 64 * 1024));
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    ClearGlErrors();
    glCreateBuffers(1, &buffer.name);
    glNamedBufferStorage(buffer.name, buffer.capacity, nullptr, flags);
    buffer.storage =
        static_cast<uint8_t*>(glMapNamedBufferRange(buffer.name, 0, buffer.capacity, flags));
    const Status status = GlErrorStatus();
    if (status < 0 || buffer.storage == nullptr) {
        glDeleteBuffers(1, &buffer.name);
        buffer.name = 0;
        return status < 0 ? status : StatusOutOfMemory;
    }
    return StatusOk;
}

void TakeRingRegion(GpuContext& context, GpuBuffer& buffer) {
    context.epochTookRegions = true;
    CloseRegion(buffer);
    RetireFinished(context, buffer);
    uint64_t start = RegionStart(buffer, buffer.head);
    while (start + buffer.bytes - buffer.tail > buffer.capacity) {
        if (buffer.retireCount == 0) {
            // Nothing in flight: the whole ring is free.
            buffer.tail = start;
            break;
        }
        if (buffer.retires[0].epoch >= context.epoch) {
            // The ring is full of this frame's draws: fence them now and wait below.
            FenceEpoch(context);
        }
        CollectFences(context, context.completedEpoch < buffer.retires[0].epoch);
        RetireFinished(context, buffer);
    }
    buffer.head = start;
}

uint64_t RingOffset(const GpuBuffer& buffer) {
    return buffer.head % buffer.capacity;
}

void MarkRingRead(const GpuContext& context, GpuBuffer& buffer, uint64_t extent) {
    buffer.used = std::max(buffer.used, std::min<uint64_t>(extent, buffer.bytes));
    buffer.readEpoch = context.epoch;
}

void FenceEpoch(GpuContext& context) {
    if (context.fenceCount == MaxFencesInFlight) {
        CollectFences(context, true);
    }
    const uint32_t slot = (context.fenceFirst + context.fenceCount) % MaxFencesInFlight;
    context.fences[slot] = GpuFence{glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), context.epoch};
    ++context.fenceCount;
    ++context.epoch;
    context.epochTookRegions = false;
    CollectFences(context, false);
}

void EndFrameEpoch(GpuContext& context) {
    if (context.epochTookRegions) {
        FenceEpoch(context);
    }
}

void ReleaseFences(GpuContext& context) {
    while (context.fenceCount > 0) {
        glDeleteSync(context.fences[context.fenceFirst].sync);
        context.fenceFirst = (context.fenceFirst + 1) % MaxFencesInFlight;
        --context.fenceCount;
    }
}
