#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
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

bool WriteAll(const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(ConsoleDescriptor, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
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
    ConsoleDescriptor = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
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
