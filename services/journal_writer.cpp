#include "services/journal_writer.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {
constexpr size_t BufferCapacity = 1u << 20;
// A buffer is handed over once it holds this much, or after this many frames.
constexpr size_t HandOverBytes = 64u << 10;
constexpr uint32_t HandOverFrames = 300;

struct JournalWriterRecord {
    std::FILE* file = nullptr;
    const char* path = "";
    std::vector<uint8_t> buffers[2];
    JournalEncoder active; // fills buffers[activeIndex]
    int activeIndex = 0;
    size_t frameStart = 0; // where the current frame's events begin in the active buffer
    uint64_t frames = 0;
    uint32_t framesSinceHandOver = 0;
    JournalReadings readings;
    bool recording = false;
    bool headerPending = true; // the header is still at the start of buffers[0]

    // The hand-over between the loop and the worker. A mutex and two condition variables
    // rather than binary semaphores, which hung a recording under Wine: the worker released
    // its semaphore after every write, waited for or not, which can take a binary semaphore
    // past its maximum, and libstdc++ 12's semaphores can also lose a wake-up. The loop reads
    // `busy` without the lock, so a frame never waits; the lock is only taken to hand a
    // buffer over, and held for no write.
    std::thread worker;
    std::mutex lock;
    std::condition_variable work; // a buffer is pending, or the worker is to stop
    std::condition_variable done; // the pending buffer is written
    bool pending = false;
    bool stopping = false;
    std::atomic<bool> busy{false};
    std::atomic<bool> failed{false};
    int pendingIndex = 0;
    size_t pendingSize = 0;

    // A process that ends without the shutdown (exit from a library's error handler) still
    // stops the worker rather than ending in std::terminate; that journal has no end.
    ~JournalWriterRecord() {
        if (worker.joinable()) {
            {
                const std::lock_guard<std::mutex> hold(lock);
                stopping = true;
            }
            work.notify_one();
            worker.join();
        }
    }
};

JournalWriterRecord Writer;

bool WriteOut(const uint8_t* data, size_t size) {
    return std::fwrite(data, 1, size, Writer.file) == size && std::fflush(Writer.file) == 0;
}

void WorkerLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(Writer.lock);
            Writer.work.wait(hold, [] { return Writer.pending || Writer.stopping; });
            if (!Writer.pending) {
                return;
            }
            Writer.pending = false;
        }
        if (!WriteOut(Writer.buffers[Writer.pendingIndex].data(), Writer.pendingSize)) {
            Writer.failed.store(true);
        }
        {
            const std::lock_guard<std::mutex> hold(Writer.lock);
            Writer.busy.store(false);
        }
        Writer.done.notify_all();
    }
}

void StopRecording(const char* why) {
    Writer.recording = false;
    std::fprintf(stderr, "Velmora: recording to %s stopped: %s.\n", Writer.path, why);
}

void HandOver() {
    Writer.pendingIndex = Writer.activeIndex;
    Writer.pendingSize = Writer.active.size;
    Writer.busy.store(true);
    Writer.activeIndex ^= 1;
    Writer.active = JournalEncoder{Writer.buffers[Writer.activeIndex].data(), 0, BufferCapacity};
    Writer.framesSinceHandOver = 0;
    Writer.headerPending = false;
    {
        const std::lock_guard<std::mutex> hold(Writer.lock);
        Writer.pending = true;
    }
    Writer.work.notify_one();
}

void WaitForWorker() {
    std::unique_lock<std::mutex> hold(Writer.lock);
    Writer.done.wait(hold, [] { return !Writer.busy.load(); });
}
} // namespace

bool StartJournalWriter(const char* path, const uint8_t* config, uint32_t configLength) {
    Writer.path = path;
    Writer.activeIndex = 0;
    Writer.frameStart = 0;
    Writer.frames = 0;
    Writer.framesSinceHandOver = 0;
    Writer.readings = JournalReadings{};
    Writer.headerPending = true;
    Writer.busy.store(false);
    Writer.failed.store(false);
    Writer.pending = false;
    Writer.stopping = false;
    // Only a file: opening a FIFO would wait for a reader, and the header is filled in by
    // seeking back, which a pipe or device cannot do.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        std::fprintf(stderr,
                     "Velmora: the journal %s is not a regular file; nothing is recorded.\n", path);
        return false;
    }
    Writer.file = std::fopen(path, "wb");
    if (Writer.file == nullptr) {
        std::fprintf(stderr, "Velmora: the journal %s cannot be created; nothing is recorded.\n",
                     path);
        return false;
    }
    for (std::vector<uint8_t>& buffer : Writer.buffers) {
        buffer.resize(BufferCapacity);
    }
    // The header and config text are written at once; the window size is filled in later.
    std::vector<uint8_t> header(JournalHeaderSize);
    JournalEncoder out{header.data(), 0, header.size()};
    for (uint8_t byte : JournalMagic) {
        out.Byte(byte);
    }
    out.U16(JournalVersion);
    out.U16(0);
    out.U32(0);
    out.U32(0);
    out.U32(configLength);
    Writer.active = JournalEncoder{Writer.buffers[0].data(), 0, BufferCapacity};
    if (!WriteOut(header.data(), header.size()) ||
        (configLength > 0 && !WriteOut(config, configLength))) {
        std::fclose(Writer.file);
        Writer.file = nullptr;
        std::fprintf(stderr, "Velmora: the journal %s cannot be written; nothing is recorded.\n",
                     path);
        return false;
    }
    Writer.recording = true;
    Writer.worker = std::thread(WorkerLoop);
    return true;
}

void SetJournalWindowSize(int32_t width, int32_t height) {
    if (Writer.file == nullptr || !Writer.headerPending) {
        return;
    }
    // Only before the first buffer goes out: the file position is then just past the header.
    uint8_t size[8];
    JournalEncoder out{size, 0, sizeof size};
    out.U32(static_cast<uint32_t>(width));
    out.U32(static_cast<uint32_t>(height));
    const long end = std::ftell(Writer.file);
    if (std::fseek(Writer.file, 8, SEEK_SET) != 0 || !WriteOut(size, sizeof size) ||
        std::fseek(Writer.file, end, SEEK_SET) != 0) {
        StopRecording("the header could not be written");
    }
}

void BeginJournalWriterFrame() {
    if (!Writer.recording) {
        return;
    }
    if (Writer.failed.load()) {
        StopRecording("a write to the file failed");
        return;
    }
    if (!Writer.busy.load() &&
        (Writer.active.size >= HandOverBytes ||
         (Writer.framesSinceHandOver >= HandOverFrames && Writer.active.size > 0))) {
        HandOver();
    }
    Writer.frameStart = Writer.active.size;
    ++Writer.frames;
    ++Writer.framesSinceHandOver;
    AppendJournalEvent(MakeJournalEvent(JournalFrame));
}

void AppendJournalEvent(const JournalEvent& event) {
    if (!Writer.recording) {
        return;
    }
    if (!Writer.active.Room(JournalMaxEventSize)) {
        // The disk has not kept up with two buffers: the journal ends with the last whole
        // frame, the one before the frame under way.
        Writer.active.size = Writer.frameStart;
        if (Writer.frames > 0) {
            --Writer.frames;
        }
        StopRecording("the disk did not keep up");
        return;
    }
    EncodeJournalEvent(Writer.active, Writer.readings, event);
}

void FinishJournalWriter() {
    if (Writer.file == nullptr) {
        return;
    }
    WaitForWorker();
    {
        const std::lock_guard<std::mutex> hold(Writer.lock);
        Writer.stopping = true;
    }
    Writer.work.notify_one();
    Writer.worker.join();
    if (Writer.failed.load()) {
        if (Writer.recording) {
            StopRecording("a write to the file failed");
        }
    } else {
        // After a stop for lack of room the buffer ends with the last whole frame.
        Writer.recording = true;
        JournalEvent end = MakeJournalEvent(JournalEnd);
        end.values[0] = Writer.frames;
        EncodeJournalEvent(Writer.active, Writer.readings, end);
        if (!WriteOut(Writer.buffers[Writer.activeIndex].data(), Writer.active.size)) {
            StopRecording("a write to the file failed");
        }
        Writer.recording = false;
    }
    if (std::fclose(Writer.file) != 0 && !Writer.failed.load()) {
        std::fprintf(stderr, "Velmora: the journal %s could not be closed.\n", Writer.path);
    }
    Writer.file = nullptr;
}

bool JournalWriterActive() {
    return Writer.recording;
}
