/*
 * Saves a FrameCapture to a binary file and reads it back field by field. WriteFrameCapture and
 * ReadFrameCapture must keep exactly the same order. Each scalar or fixed-size record goes out raw
 * at its in-memory size. Each vector is a 64-bit element count followed by its elements. A File
 * wrapper carries an ok flag that every Put and Get folds its result into, so after the first
 * failure the remaining calls do nothing and the function only reports the flag.
 */
#include "frame_capture.h"

#include <type_traits>
#include <utility>

namespace {
// Owns the stdio handle and closes it when the function returns, on early returns too; ok stays
// false once any step fails.
struct File {
    std::FILE* file;
    bool ok = true;
    ~File() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

template <typename T> void Put(File& out, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    out.ok = out.ok && std::fwrite(&value, sizeof value, 1, out.file) == 1;
}

template <typename T> void PutVector(File& out, const std::vector<T>& values) {
    Put(out, static_cast<uint64_t>(values.size()));
    // An empty vector writes only its count, because fwrite of zero elements returns 0, which
    // would otherwise read as a failure.
    out.ok = out.ok && (values.empty() || std::fwrite(values.data(), sizeof(T), values.size(),
                                                      out.file) == values.size());
}

template <typename T> void Get(File& in, T* value) {
    in.ok = in.ok && std::fread(value, sizeof *value, 1, in.file) == 1;
}

template <typename T> void GetVector(File& in, std::vector<T>* values) {
    uint64_t size = 0;
    Get(in, &size);
    // A count above 2^30 elements is refused before resize, so a bad count cannot force a huge
    // allocation.
    if (!in.ok || size > (1ull << 30)) {
        in.ok = false;
        return;
    }
    values->resize(size);
    // Plain assignment is enough here, because ok is known to be true at this point.
    in.ok = values->empty() ||
            std::fread(values->data(), sizeof(T), values->size(), in.file) == values->size();
}
} // namespace

bool WriteFrameCapture(const char* path, const FrameCapture& capture) {
    File out{std::fopen(path, "wb")};
    if (out.file == nullptr) {
        return false;
    }
    // The magic comes first so that reading can reject a file of another kind before anything
    // else.
    Put(out, CaptureMagic);
    Put(out, capture.width);
    Put(out, capture.height);
    Put(out, capture.clearColor);
    Put(out, capture.clearDepth);
    Put(out, capture.clipOrigin);
    Put(out, capture.clipDepthMode);
    Put(out, capture.viewport);
    Put(out, capture.depthRange);
    // Counts go before their records so the reader knows how many to read back.
    Put(out, static_cast<uint64_t>(capture.atlases.size()));
    for (const CaptureAtlas& atlas : capture.atlases) {
        Put(out, atlas.width);
        Put(out, atlas.height);
        PutVector(out, atlas.texels);
    }
    Put(out, static_cast<uint64_t>(capture.draws.size()));
    for (const CapturedDraw& draw : capture.draws) {
        Put(out, draw.kind);
        Put(out, draw.mode);
        Put(out, draw.atlas);
        Put(out, draw.state);
        Put(out, draw.constants);
        Put(out, draw.text);
        PutVector(out, draw.vertices);
        PutVector(out, draw.indices);
    }
    PutVector(out, capture.picture);
    // The flush reports buffered write errors; the destructor's fclose result is not checked.
    return out.ok && std::fflush(out.file) == 0;
}

bool ReadFrameCapture(const char* path, FrameCapture* capture) {
    File in{std::fopen(path, "rb")};
    if (in.file == nullptr) {
        return false;
    }
    uint32_t magic = 0;
    Get(in, &magic);
    // With a wrong magic, ok turns false and every later Get is skipped.
    in.ok = in.ok && magic == CaptureMagic;
    Get(in, &capture->width);
    Get(in, &capture->height);
    Get(in, &capture->clearColor);
    Get(in, &capture->clearDepth);
    Get(in, &capture->clipOrigin);
    Get(in, &capture->clipDepthMode);
    Get(in, &capture->viewport);
    Get(in, &capture->depthRange);
    uint64_t count = 0;
    Get(in, &count);
    // At most 16 atlases are read, and the loop stops at the first failed read.
    for (uint64_t i = 0; in.ok && i < count && i < 16; ++i) {
        CaptureAtlas atlas;
        Get(in, &atlas.width);
        Get(in, &atlas.height);
        GetVector(in, &atlas.texels);
        capture->atlases.push_back(std::move(atlas));
    }
    Get(in, &count);
    // Draws are read up to 100000, with the same stop on failure.
    for (uint64_t i = 0; in.ok && i < count && i < 100000; ++i) {
        CapturedDraw draw;
        Get(in, &draw.kind);
        Get(in, &draw.mode);
        Get(in, &draw.atlas);
        Get(in, &draw.state);
        Get(in, &draw.constants);
        Get(in, &draw.text);
        GetVector(in, &draw.vertices);
        GetVector(in, &draw.indices);
        capture->draws.push_back(std::move(draw));
    }
    GetVector(in, &capture->picture);
    // On false, capture may already hold the fields read before the failure.
    return in.ok;
}
