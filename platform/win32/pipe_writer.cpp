#include "platform/win32/pipe_writer.h"

#include "platform/win32/utf8_output.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// What the queue holds beside what the pipe itself holds (a page, as a pipe's buffer is); a
// full queue means a full pipe.
constexpr size_t QueueBytes = 4096;
// At the process's end the writer gets this long without progress to write what is queued.
constexpr DWORD ExitGraceMs = 1000;

struct PipeWriterRecord {
    HANDLE pipe = nullptr;
    HANDLE wake = nullptr; // auto-reset: text was queued
    SRWLOCK lock = SRWLOCK_INIT;
    // Bytes queued and bytes written since the start; the queue holds those in between.
    size_t queued = 0;
    size_t written = 0;
    uint64_t droppedLines = 0;
    Status failure = StatusOk; // the failed write's status; the writer stops then
    char queue[QueueBytes] = {};
};
PipeWriterRecord Writer;

uint64_t LinesIn(const char* bytes, size_t count) {
    uint64_t lines = 0;
    for (size_t i = 0; i < count; ++i) {
        // A status line starts over with a carriage return; other lines end with a line feed.
        lines += bytes[i] == '\n' || bytes[i] == '\r' ? 1 : 0;
    }
    return lines;
}

// The writer's lock is held for these three.
bool Fits(size_t count) {
    return QueueBytes - (Writer.queued - Writer.written) >= count;
}

void Append(const char* bytes, size_t count) {
    const size_t at = Writer.queued % QueueBytes;
    const size_t first = std::min(count, QueueBytes - at);
    std::memcpy(Writer.queue + at, bytes, first);
    std::memcpy(Writer.queue, bytes + first, count - first);
    Writer.queued += count;
}

// As the Linux console does: the note of what was dropped comes first, and while the queue
// is still full this text is dropped too.
void QueueLocked(const char* bytes, size_t count) {
    const uint64_t lines = std::max<uint64_t>(LinesIn(bytes, count), 1);
    if (Writer.droppedLines > 0) {
        char note[96];
        const int length = std::snprintf(note, sizeof note,
                                         "\n[%llu console lines dropped: the output was full]\n",
                                         static_cast<unsigned long long>(Writer.droppedLines));
        if (!Fits(static_cast<size_t>(length))) {
            Writer.droppedLines += lines;
            return;
        }
        Append(note, static_cast<size_t>(length));
        Writer.droppedLines = 0;
    }
    if (Fits(count)) {
        Append(bytes, count);
    } else {
        Writer.droppedLines += lines;
    }
}

DWORD WINAPI WriteQueuedText(void*) {
    for (;;) {
        AcquireSRWLockExclusive(&Writer.lock);
        const size_t written = Writer.written;
        const size_t queued = Writer.queued;
        ReleaseSRWLockExclusive(&Writer.lock);
        if (written == queued) {
            WaitForSingleObject(Writer.wake, INFINITE);
            continue;
        }
        // Only this thread moves the written count, and the text up to the queued count stays.
        const size_t at = written % QueueBytes;
        const auto count = static_cast<DWORD>(std::min(queued - written, QueueBytes - at));
        DWORD taken = 0;
        const BOOL wrote = WriteFile(Writer.pipe, Writer.queue + at, count, &taken, nullptr);
        const DWORD error = GetLastError();
        AcquireSRWLockExclusive(&Writer.lock);
        if (wrote == 0) {
            Writer.failure = StatusFromError(static_cast<int32_t>(error));
            Writer.written = Writer.queued;
        } else {
            Writer.written += taken;
        }
        ReleaseSRWLockExclusive(&Writer.lock);
        if (wrote == 0) {
            return 0;
        }
    }
}

// What is queued reaches the pipe before the process ends, unless the pipe stays full.
void WriteRestAtExit() {
    size_t last = 0;
    DWORD since = GetTickCount();
    for (;;) {
        AcquireSRWLockExclusive(&Writer.lock);
        const size_t written = Writer.written;
        const bool done = written == Writer.queued || Writer.failure != StatusOk;
        ReleaseSRWLockExclusive(&Writer.lock);
        if (done) {
            return;
        }
        if (written != last) {
            last = written;
            since = GetTickCount();
        } else if (GetTickCount() - since > ExitGraceMs) {
            return;
        }
        Sleep(10);
    }
}
} // namespace

bool StartPipeWriter(HANDLE pipe) {
    if (Writer.pipe != nullptr) {
        return Writer.pipe == pipe;
    }
    Writer.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (Writer.wake == nullptr) {
        return false;
    }
    Writer.pipe = pipe;
    const HANDLE thread = CreateThread(nullptr, 0, WriteQueuedText, nullptr, 0, nullptr);
    if (thread == nullptr) {
        CloseHandle(Writer.wake);
        Writer.wake = nullptr;
        Writer.pipe = nullptr;
        return false;
    }
    CloseHandle(thread);
    std::atexit(WriteRestAtExit);
    return true;
}

Status QueuePipeText(const wchar_t* text) {
    // In pieces through a fixed buffer: no allocation, any length.
    char bytes[Utf8PieceBytes];
    while (*text != L'\0') {
        const int length = NextUtf8Piece(text, bytes);
        AcquireSRWLockExclusive(&Writer.lock);
        const Status failure = Writer.failure;
        if (failure == StatusOk && length > 0) {
            QueueLocked(bytes, static_cast<size_t>(length));
        }
        ReleaseSRWLockExclusive(&Writer.lock);
        if (failure != StatusOk) {
            return failure;
        }
        SetEvent(Writer.wake);
    }
    return StatusOk;
}
