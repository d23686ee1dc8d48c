/*
 * Translates an error number into the Windows error code of the same meaning by a linear search of
 * a fixed table, then into a status. Several numbers may share one code, as EMFILE and ENFILE do.
 */
#include "platform/sdl_gl/errno_status.h"

#include <cerrno>

namespace {
struct ErrnoEntry {
    int error;
    PlatformError code;
};

// The search stops at the first entry whose number matches.
constexpr ErrnoEntry ErrnoCodes[] = {
    {ENOENT, ErrorFileNotFound},
    {ENOTDIR, ErrorPathNotFound},
    {EMFILE, ErrorTooManyOpenFiles},
    {ENFILE, ErrorTooManyOpenFiles},
    {EACCES, ErrorAccessDenied},
    {EPERM, ErrorAccessDenied},
    {EISDIR, ErrorAccessDenied}, // opening a folder as a file is refused there
    {EBADF, ErrorInvalidHandle},
    {ENOMEM, ErrorOutOfMemory},
    {EXDEV, ErrorNotSameDevice},
    {EROFS, ErrorWriteProtect},
    {ENODEV, ErrorBadUnit},
    {ENXIO, ErrorBadUnit},
    {ENOSYS, ErrorNotSupported},
    {EOPNOTSUPP, ErrorNotSupported},
    {EEXIST, ErrorFileExists},
    {EINVAL, ErrorInvalidParameter},
    {ENOSPC, ErrorDiskFull},
    {ENOBUFS, ErrorInsufficientBuffer},
    {ENOTEMPTY, ErrorDirNotEmpty},
    {EBUSY, ErrorBusy},
    {ENAMETOOLONG, ErrorFilenameTooLong},
    {EFBIG, ErrorFileTooLarge},
    {EPIPE, ErrorNoData},
    {EIO, ErrorIoDevice},
    {ETIMEDOUT, ErrorTimeout},
    {ELOOP, ErrorCantResolveFilename},
};
} // namespace

int32_t PlatformErrorFromErrno(int error) {
    if (error == 0) {
        return 0;
    }
    for (const ErrnoEntry& entry : ErrnoCodes) {
        if (entry.error == error) {
            return entry.code;
        }
    }
    // A number absent from the table, such as EAGAIN, yields StatusFail itself rather than a
    // Windows code.
    return StatusFail;
}

Status StatusFromErrno(int error) {
    return StatusFromError(PlatformErrorFromErrno(error));
}
