#include "platform/console.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sdl_gl/errno_status.h"
#include "platform/sdl_gl/wide_text.h"

namespace {
// The console's own descriptor: a duplicate of standard output taken when the console opens,
// so nothing opened later under number 1 is ever written to. -1 while there is no console.
int ConsoleDescriptor = -1;
// Standard output was closed when the process started.
bool StartedWithoutStandardOutput = false;

// Gives each closed standard descriptor /dev/null, so that no descriptor opened later (the
// X connection, say) takes its number and receives text meant for a standard stream.
// Returns false when standard output was one of them.
bool ReserveStandardDescriptors() {
    bool outputOpen = true;
    for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard) {
        if (fcntl(standard, F_GETFD) != -1) {
            continue;
        }
        outputOpen = outputOpen && standard != STDOUT_FILENO;
        const int null = open("/dev/null", standard == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != standard) {
            dup2(null, standard);
            close(null);
        }
    }
    return outputOpen;
}

// Before any library opens a descriptor of its own.
[[gnu::constructor]] void ReserveStandardDescriptorsAtStart() {
    StartedWithoutStandardOutput = !ReserveStandardDescriptors();
}

// Lines dropped while the output was full (a pipe nobody reads, a terminal on hold); said
// once the output takes text again.
uint64_t DroppedLines = 0;

uint64_t LinesIn(const char* bytes, size_t count) {
    uint64_t lines = 0;
    for (size_t i = 0; i < count; ++i) {
        // A status line starts over with a carriage return; other lines end with a line feed.
        lines += bytes[i] == '\n' || bytes[i] == '\r' ? 1 : 0;
    }
    return lines;
}

enum class WriteResult { Written, Full, Failed };

// Writes without ever waiting: what the output cannot take now is dropped.
WriteResult WriteAvailable(const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(ConsoleDescriptor, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                DroppedLines += std::max<uint64_t>(LinesIn(bytes, count), 1);
                return WriteResult::Full;
            }
            return WriteResult::Failed;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return WriteResult::Written;
}

bool WriteAll(const char* bytes, size_t count) {
    if (DroppedLines > 0) {
        // The note comes first; while the output is still full, this text is dropped too.
        char note[96];
        const int length = std::snprintf(note, sizeof note,
                                         "\n[%llu console lines dropped: the output was full]\n",
                                         static_cast<unsigned long long>(DroppedLines));
        const uint64_t dropped = DroppedLines;
        DroppedLines = 0;
        switch (WriteAvailable(note, static_cast<size_t>(length))) {
        case WriteResult::Written:
            break;
        case WriteResult::Failed:
            return false;
        case WriteResult::Full:
            DroppedLines = dropped + std::max<uint64_t>(LinesIn(bytes, count), 1);
            return true;
        }
    }
    return WriteAvailable(bytes, count) != WriteResult::Failed;
}

// A descriptor of the console's own for standard output that never blocks. A pipe or a
// terminal is opened anew (a description of its own, so the flag does not reach the shell
// that shares standard output); a file never blocks and is duplicated as it is.
int OpenConsoleDescriptor() {
    struct stat status {};
    if (fstat(STDOUT_FILENO, &status) == 0 &&
        (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
        const int fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            if (fd <= STDERR_FILENO) {
                const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
                close(fd);
                return moved;
            }
            return fd;
        }
    }
    return fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}
} // namespace

bool OpenConsole() {
    // The standard streams go out unbuffered, so they interleave with console writes.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // A reader that has gone (a pipe into "head") fails the write instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (ConsoleDescriptor >= 0) {
        close(ConsoleDescriptor);
        ConsoleDescriptor = -1;
    }
    if (!ReserveStandardDescriptors() || StartedWithoutStandardOutput) {
        return false;
    }
    ConsoleDescriptor = OpenConsoleDescriptor();
    DroppedLines = 0;
    return ConsoleDescriptor >= 0;
}

Status WriteConsoleText(const wchar_t* text) {
    if (ConsoleDescriptor < 0) {
        return StatusFromErrno(EBADF);
    }
    // Converted in pieces through a fixed buffer: no allocation, any length.
    char bytes[1024];
    wchar_t piece[256];
    while (*text != L'\0') {
        size_t n = 0;
        while (n + 1 < sizeof piece / sizeof piece[0] && text[n] != L'\0') {
            piece[n] = text[n];
            ++n;
        }
        piece[n] = L'\0';
        text += n;
        const size_t length = WideToUtf8(piece, bytes, sizeof bytes);
        if (!WriteAll(bytes, length)) {
            return StatusFromErrno(errno);
        }
    }
    return StatusOk;
}

void PlaceConsoleWindow(int32_t, int32_t) {}
