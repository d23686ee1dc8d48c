/*
 * Opens, reads, writes, truncates and closes files through POSIX descriptors, and accepts only
 * regular files. Both open calls pass the new descriptor to Opened, which checks it with fstat and
 * closes it on any problem, so *file ends as either a usable handle or NoFile. Reads and writes go
 * by absolute offset and loop until the whole request is done.
 */
#include "platform/file_access.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Uses fstat on the descriptor, not stat on the path, so the answer describes exactly what was
// opened. Device and inode together identify a file reached by different paths.
FileProblem Identify(int fd, uint64_t* size, FileIdentity* identity) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return FileProblem::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        return FileProblem::NotAFile;
    }
    if (size != nullptr) {
        *size = static_cast<uint64_t>(info.st_size);
    }
    if (identity != nullptr) {
        *identity =
            FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    }
    return FileProblem::NoProblem;
}

FileProblem Opened(int fd, FileHandle* file, uint64_t* size, FileIdentity* identity) {
    const FileProblem problem = Identify(fd, size, identity);
    if (problem != FileProblem::NoProblem) {
        close(fd);
        return problem;
    }
    *file = fd;
    return FileProblem::NoProblem;
}
} // namespace

FileProblem OpenFileToRead(const char* path, FileHandle* file, uint64_t* size,
                           FileIdentity* identity) {
    *file = NoFile;
    // O_NONBLOCK: a FIFO opens at once (and is then refused) rather than waiting for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return FileProblem::Missing;
    }
    return Opened(fd, file, size, identity);
}

// Returns the bytes actually read, fewer at end of file or on an error other than EINTR. Example:
// 100 bytes at offset 950 of a 1000-byte file gives 50.
size_t ReadFileAt(FileHandle file, uint64_t offset, void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(static_cast<int>(file), static_cast<char*>(data) + done,
                                size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

FileProblem OpenFileToWrite(const char* path, FileHandle* file, FileIdentity* identity) {
    *file = NoFile;
    // Past the file-size limit, write() fails with EFBIG once SIGXFSZ is ignored.
    std::signal(SIGXFSZ, SIG_IGN);
    struct stat info {};
    if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
        return FileProblem::NotAFile;
    }
    // O_NONBLOCK: a FIFO put there since the check fails to open instead of waiting for a
    // reader; it changes nothing for a regular file.
    const int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        // With O_NONBLOCK, opening a FIFO that has no reader fails with ENXIO.
        return errno == ENXIO ? FileProblem::NotAFile : FileProblem::Missing;
    }
    return Opened(fd, file, nullptr, identity);
}

bool TruncateFile(FileHandle file, uint64_t size) {
    return ftruncate(static_cast<int>(file), static_cast<off_t>(size)) == 0;
}

FileProblem WriteFileAt(FileHandle file, uint64_t offset, const void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(static_cast<int>(file), static_cast<const char*>(data) + done,
                                 size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // A disk, quota or file-size limit ends as Full, and the bytes already written stay in
            // place.
            return errno == ENOSPC || errno == EFBIG || errno == EDQUOT ? FileProblem::Full
                                                                        : FileProblem::Failed;
        }
        // Without this, a write that makes no progress would loop for ever.
        if (n == 0) {
            return FileProblem::Failed;
        }
        done += static_cast<size_t>(n);
    }
    return FileProblem::NoProblem;
}

bool CloseFile(FileHandle file) {
    // Closing NoFile succeeds without a system call.
    return file == NoFile || close(static_cast<int>(file)) == 0;
}
