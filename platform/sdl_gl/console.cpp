#include "platform/console.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/sdl_gl/wide_text.h"

namespace {
bool WriteAll(const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, count);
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
    return fcntl(STDOUT_FILENO, F_GETFD) != -1;
}

Status WriteConsoleText(const wchar_t* text) {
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
            return StatusFromError(errno);
        }
    }
    return StatusOk;
}

void PlaceConsoleWindow(int32_t, int32_t) {}
