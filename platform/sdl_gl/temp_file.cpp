/*
 * Writes a block of bytes to a new, uniquely named file in the temporary folder and hands its path
 * back as wide text; a second function deletes such a file by that path. Any failure after the
 * file exists removes it again, so a false return leaves nothing behind.
 */
#include "platform/temp_file.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/sdl_gl/wide_text.h"

bool WriteTemporaryFile(const uint8_t* data, uint32_t size, wchar_t* path, uint32_t capacity) {
    // An unset or empty TMPDIR falls back to /tmp.
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || folder[0] == '\0') {
        folder = "/tmp";
    }
    char name[4096];
    // A folder name too long for the buffer is refused rather than cut short, since a cut name
    // would point elsewhere.
    if (std::snprintf(name, sizeof name, "%s/velmora-XXXXXX", folder) >=
        static_cast<int>(sizeof name)) {
        return false;
    }
    // mkstemp makes the file itself (O_EXCL, mode 0600).
    const int fd = mkstemp(name);
    if (fd < 0) {
        return false;
    }
    uint32_t written = 0;
    // write may take fewer bytes than asked, so the loop resumes at the first byte not yet
    // written. An error or a zero return stops it, and the size check below then fails.
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<uint32_t>(n);
    }
    const bool closed = close(fd) == 0;
    // A path that fills the wide buffer up to its last slot is treated as cut short.
    if (written != size || !closed || Utf8ToWide(name, path, capacity) + 1 >= capacity) {
        unlink(name);
        return false;
    }
    return true;
}

void RemoveTemporaryFile(const wchar_t* path) {
    char name[4096];
    WideToUtf8(path, name, sizeof name);
    unlink(name);
}
