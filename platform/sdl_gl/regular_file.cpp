#include "platform/sdl_gl/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A file that is missing from a folder that is missing too: ENOTDIR, which reads as Windows'
// path-not-found, as a path whose folder does not exist does there; otherwise ENOENT.
int MissingFileError(const char* path) {
    const std::string file = path;
    const size_t slash = file.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return ENOENT; // the working folder or the root, which exist
    }
    struct stat folder {};
    return stat(file.substr(0, slash).c_str(), &folder) != 0 && errno == ENOENT ? ENOTDIR : ENOENT;
}
} // namespace

int ReadRegularFile(const char* path, size_t limit, bool cut, std::string* bytes) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return errno == ENOENT ? MissingFileError(path) : errno;
    }
    struct stat info {};
    int error = 0;
    if (fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        error = EACCES;
    } else if (!cut && static_cast<size_t>(info.st_size) > limit) {
        error = EFBIG;
    }
    const size_t start = bytes->size();
    char chunk[4096];
    while (error == 0 && bytes->size() - start < limit + (cut ? 0 : 1)) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        bytes->append(chunk, static_cast<size_t>(n));
    }
    // A file that grew while it was read is held to the same limit.
    if (error == 0 && bytes->size() - start > limit) {
        if (cut) {
            bytes->resize(start + limit);
        } else {
            error = EFBIG;
        }
    }
    close(fd);
    return error;
}
