#include "services/journal_writer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fatal_fault.h"
#include "services/journal_format.h"

namespace {
// The ring the loop appends to and the worker writes out from.
constexpr size_t RingCapacity = 2u << 20;
// A wake-up the loop gives without a lock can come while the worker is going to sleep and be
// missed; the worker then looks again after this long.
constexpr auto WorkerRecheck = std::chrono::milliseconds(10);

// Why a recording stopped before its end; each is said once, in one line.
enum StopReason : int {
    NotStopped,
    WriteFailed,
    NoRoomLeft,
    DiskBehind,
    LargestSize,
    HeaderFailed,
};

const char* StopText(int reason) {
    switch (reason) {
    case NoRoomLeft:
        return "the disk is full or the file reached its size limit";
    case DiskBehind:
        return "the disk did not keep up";
    case LargestSize:
        return "the journal reached the largest size a journal can have";
    case HeaderFailed:
        return "the header could not be written";
    default:
        return "a write to the file failed";
    }
}

// Event bytes are counted from the first event on: byte n of the events is at ring[n %
// RingCapacity] and at eventsStart + n in the file.
struct JournalWriterRecord {
    FileHandle file = NoFile;
    const char* path = "";
    std::vector<uint8_t> ring;
    uint8_t* ringBytes = nullptr; // the ring's bytes, as the fault handler reads them
    uint64_t eventsStart = 0;     // the file offset of the first event
    uint64_t head = 0;            // the loop's next byte
    uint64_t frames = 0;
    JournalReadings readings;
    bool recording = false; // the loop's events are taken (loop thread)

    // The bytes of the finished frames (up to the frame event of the frame under way), and
    // the bytes the worker has written: what a fault handler may still have to write.
    std::atomic<uint64_t> finished{0};
    std::atomic<uint64_t> written{0};
    std::atomic<FileHandle> faultFile{NoFile};
    std::atomic<int> stopReason{NotStopped}; // the loop's stop, for the worker to say
    std::atomic<bool> failed{false};         // a write failed: nothing more goes to the file
    std::atomic<bool> stopSaid{false};       // the stop's line is written

    // The loop never takes the lock: it stores and wakes. The worker waits on the condition
    // variable with the lock, and writes without it.
    std::thread worker;
    std::mutex lock;
    std::condition_variable work;
    std::atomic<bool> stopping{false};

    ~JournalWriterRecord();
};

JournalWriterRecord Writer;

void SayStop(int reason) {
    std::fprintf(stderr, "Velmora: recording to %s stopped: %s.\n", Writer.path, StopText(reason));
    Writer.stopSaid.store(true);
}

// Writes the events' bytes [from, to) from the ring; safe in a signal handler.
FileProblem WriteRing(FileHandle file, uint64_t from, uint64_t to) {
    while (from < to) {
        const size_t at = static_cast<size_t>(from % RingCapacity);
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(to - from, RingCapacity - at));
        const FileProblem problem =
            WriteFileAt(file, Writer.eventsStart + from, Writer.ringBytes + at, piece);
        if (problem != FileProblem::NoProblem) {
            return problem;
        }
        from += piece;
    }
    return FileProblem::NoProblem;
}

bool WorkWaiting() {
    return Writer.finished.load() > Writer.written.load() || Writer.stopping.load() ||
           (Writer.stopReason.load() != NotStopped && !Writer.stopSaid);
}

void WorkerLoop() {
    for (;;) {
        const uint64_t to = Writer.finished.load(std::memory_order_acquire);
        const uint64_t from = Writer.written.load();
        if (to > from) {
            // After a failed write the bytes are passed over: nothing more goes to the file.
            const FileProblem problem =
                Writer.failed.load() ? FileProblem::NoProblem : WriteRing(Writer.file, from, to);
            if (problem != FileProblem::NoProblem) {
                Writer.failed.store(true);
                if (!Writer.stopSaid) {
                    SayStop(problem == FileProblem::Full ? NoRoomLeft : WriteFailed);
                }
            }
            Writer.written.store(to, std::memory_order_release);
            continue;
        }
        // Said after the frames before it are written.
        if (const int reason = Writer.stopReason.load(); reason != NotStopped && !Writer.stopSaid) {
            SayStop(reason);
        }
        if (Writer.stopping.load() && Writer.finished.load() == Writer.written.load()) {
            return;
        }
        std::unique_lock<std::mutex> hold(Writer.lock);
        Writer.work.wait_for(hold, WorkerRecheck, WorkWaiting);
    }
}

void WakeWorker() {
    Writer.work.notify_one();
}

// On a fatal fault: the finished frames the worker has not written go to the file (the worker
// may be writing the same bytes at the same place; that changes nothing).
void WriteFinishedFramesOnFault() {
    const FileHandle file = Writer.faultFile.load();
    if (file == NoFile || Writer.failed.load()) {
        return;
    }
    WriteRing(file, Writer.written.load(), Writer.finished.load(std::memory_order_acquire));
}

void StopWorker() {
    if (!Writer.worker.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(Writer.lock);
        Writer.stopping.store(true);
    }
    Writer.work.notify_one();
    Writer.worker.join();
}

// Stops taking the loop's events; the journal keeps the frames finished before.
void StopInLoop(int reason) {
    Writer.recording = false;
    Writer.head = Writer.finished.load();
    Writer.stopReason.store(reason);
    WakeWorker();
}

// Whether the file, with the events up to `end` and room for the end event, stays within the
// largest journal a replay reads.
bool Fits(uint64_t end) {
    return Writer.eventsStart + end + JournalMaxEventSize <= JournalFileCapacity;
}

// A process that ends without the shutdown (exit from a library's error handler) still has
// the worker write every finished frame; that journal has no end.
JournalWriterRecord::~JournalWriterRecord() {
    StopWorker();
    faultFile.store(NoFile);
    CloseFile(file);
}
} // namespace

JournalWriterStart StartJournalWriter(const char* path, const uint8_t* config,
                                      uint32_t configLength, const FileIdentity* keep,
                                      const JournalOrigin& origin) {
    Writer.path = path;
    Writer.head = 0;
    Writer.frames = 0;
    Writer.readings = JournalReadings{};
    Writer.recording = false;
    Writer.stopSaid.store(false);
    Writer.finished.store(0);
    Writer.written.store(0);
    Writer.stopReason.store(NotStopped);
    Writer.failed.store(false);
    Writer.stopping.store(false);
    // Only a regular file: opening a FIFO would wait for a reader.
    FileIdentity identity;
    const FileProblem problem = OpenFileToWrite(path, &Writer.file, &identity);
    if (problem != FileProblem::NoProblem) {
        std::fprintf(stderr,
                     problem == FileProblem::NotAFile
                         ? "Velmora: the journal %s is not a regular file; nothing is recorded.\n"
                         : "Velmora: the journal %s cannot be created; nothing is recorded.\n",
                     path);
        return JournalWriterStart::Failed;
    }
    if (keep != nullptr && identity == *keep) {
        CloseFile(Writer.file);
        Writer.file = NoFile;
        return JournalWriterStart::WouldReplace;
    }
    Writer.ring.resize(RingCapacity);
    Writer.ringBytes = Writer.ring.data();
    // The header, the build's names and the config text are written at once; the window size
    // is filled in later.
    uint8_t header[JournalHeaderSize + 2 * (1 + JournalNameCapacity)];
    JournalEncoder out{header, 0, sizeof header};
    for (uint8_t byte : JournalMagic) {
        out.Byte(byte);
    }
    out.U16(origin.version);
    out.U16(0);
    out.U32(0);
    out.U32(0);
    out.U32(configLength);
    for (const char* name : {origin.buildVersion, origin.buildPlatform}) {
        if (origin.version < 2) {
            break;
        }
        const size_t length = std::min(std::strlen(name), JournalNameCapacity);
        out.Byte(static_cast<uint8_t>(length));
        for (size_t i = 0; i < length; ++i) {
            out.Byte(static_cast<uint8_t>(name[i]));
        }
    }
    if (!TruncateFile(Writer.file, 0) ||
        WriteFileAt(Writer.file, 0, header, out.size) != FileProblem::NoProblem ||
        (configLength > 0 &&
         WriteFileAt(Writer.file, out.size, config, configLength) != FileProblem::NoProblem)) {
        CloseFile(Writer.file);
        Writer.file = NoFile;
        std::fprintf(stderr, "Velmora: the journal %s cannot be written; nothing is recorded.\n",
                     path);
        return JournalWriterStart::Failed;
    }
    Writer.eventsStart = out.size + configLength;
    Writer.recording = true;
    Writer.worker = std::thread(WorkerLoop);
    Writer.faultFile.store(Writer.file);
    CallOnFatalFault(WriteFinishedFramesOnFault);
    return JournalWriterStart::Started;
}

void SetJournalWindowSize(int32_t width, int32_t height) {
    if (Writer.file == NoFile || !Writer.recording) {
        return;
    }
    uint8_t size[8];
    JournalEncoder out{size, 0, sizeof size};
    out.U32(static_cast<uint32_t>(width));
    out.U32(static_cast<uint32_t>(height));
    if (WriteFileAt(Writer.file, 8, size, sizeof size) != FileProblem::NoProblem) {
        // Before the loop, while the worker has nothing to write.
        Writer.failed.store(true);
        Writer.recording = false;
        SayStop(HeaderFailed);
    }
}

void BeginJournalWriterFrame() {
    if (!Writer.recording) {
        return;
    }
    if (Writer.failed.load()) {
        // The worker's write failed, and it said so.
        Writer.recording = false;
        return;
    }
    ++Writer.frames;
    AppendJournalEvent(MakeJournalEvent(JournalFrame));
    if (!Writer.recording) {
        return;
    }
    if (!Fits(Writer.head)) {
        // Past this a replay would refuse the journal: it ends with the frames before.
        StopInLoop(LargestSize);
        return;
    }
    // Every frame before this one is finished: the worker writes it now.
    Writer.finished.store(Writer.head, std::memory_order_release);
    WakeWorker();
}

void AppendJournalEvent(const JournalEvent& event) {
    if (!Writer.recording) {
        return;
    }
    if (Writer.head + JournalMaxEventSize - Writer.written.load(std::memory_order_acquire) >
        RingCapacity) {
        // The disk has not kept up with the ring: the journal ends with the frames finished
        // before the one under way.
        StopInLoop(DiskBehind);
        return;
    }
    uint8_t bytes[JournalMaxEventSize];
    JournalEncoder out{bytes, 0, sizeof bytes};
    EncodeJournalEvent(out, Writer.readings, event);
    const size_t at = static_cast<size_t>(Writer.head % RingCapacity);
    const size_t first = std::min(out.size, RingCapacity - at);
    std::memcpy(Writer.ringBytes + at, bytes, first);
    std::memcpy(Writer.ringBytes, bytes + first, out.size - first);
    Writer.head += out.size;
}

void FinishJournalWriter() {
    if (Writer.file == NoFile) {
        return;
    }
    if (Writer.recording && Writer.failed.load()) {
        Writer.recording = false;
    }
    if (Writer.recording) {
        // The last frame is finished too, and the end event follows it.
        JournalEvent end = MakeJournalEvent(JournalEnd);
        end.values[0] = Writer.frames;
        AppendJournalEvent(end);
    }
    if (Writer.recording) {
        if (Fits(Writer.head)) {
            Writer.finished.store(Writer.head, std::memory_order_release);
        } else {
            StopInLoop(LargestSize);
        }
    }
    StopWorker();
    Writer.faultFile.store(NoFile);
    if (const int reason = Writer.stopReason.load(); reason != NotStopped && !Writer.stopSaid) {
        SayStop(reason);
    }
    Writer.recording = false;
    if (!CloseFile(Writer.file) && !Writer.failed.load()) {
        std::fprintf(stderr, "Velmora: the journal %s could not be closed.\n", Writer.path);
    }
    Writer.file = NoFile;
}

bool JournalWriterActive() {
    return Writer.recording;
}
