#pragma once
// Operating-system error numbers in Windows' terms; never included outside
// platform/.
#include "platform/status.h"

// Windows' error codes that the operating system's failures map to.
enum PlatformError : int32_t {
    ErrorFileNotFound = 2,
    ErrorPathNotFound = 3,
    ErrorTooManyOpenFiles = 4,
    ErrorAccessDenied = 5,
    ErrorInvalidHandle = 6,
    ErrorOutOfMemory = 14,
    ErrorNotSameDevice = 17,
    ErrorWriteProtect = 19,
    ErrorBadUnit = 20,
    ErrorNotSupported = 50,
    ErrorFileExists = 80,
    ErrorInvalidParameter = 87,
    ErrorDiskFull = 112,
    ErrorInsufficientBuffer = 122,
    ErrorDirNotEmpty = 145,
    ErrorBusy = 170,
    ErrorFilenameTooLong = 206,
    ErrorFileTooLarge = 223,
    ErrorNoData = 232, // writing to a pipe whose reader has gone
    ErrorIoDevice = 1117,
    ErrorDeviceNotConnected = 1167,
    ErrorTimeout = 1460,
    ErrorCantResolveFilename = 1921,
};

// Windows' error code of the same meaning as an error number: 0 for 0, and
// the unspecified-failure status for a number that has no such code (StatusFromError passes
// a status through unchanged).
int32_t PlatformErrorFromErrno(int error);
// The status of a failure with the given error number.
Status StatusFromErrno(int error);
