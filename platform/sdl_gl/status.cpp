/*
 * Turns a status into a fixed message text, and the current errno into a platform error code. The
 * texts sit in one constant table that is searched front to back, so a status listed twice would
 * always get its first text. Each text ends in a carriage return and a line feed.
 */
#include "platform/status.h"
#include "platform/sdl_gl/errno_status.h"

#include <cerrno>

namespace {
// One row of the table: a status and its message, a wide string literal with static storage that
// callers may keep without freeing.
struct StatusEntry {
    Status status;
    const wchar_t* text;
};

// Statuses built by StatusFromError share the table with the plain ones. Row order only matters if
// two rows compare equal.
constexpr StatusEntry StatusTexts[] = {
    {StatusFileNotFound, L"The system cannot find the file specified.\r\n"},
    {StatusFail, L"Unspecified error\r\n"},
    {StatusInvalidArgument, L"The parameter is incorrect.\r\n"},
    {StatusOutOfMemory,
     L"Not enough memory resources are available to complete this operation.\r\n"},
    {StatusNotFound, L"The object was not found.\r\n"},
    {StatusUnsupported,
     L"The requested functionality is not supported by the device or the driver.\r\n"},
    {StatusFromError(ErrorPathNotFound), L"The system cannot find the path specified.\r\n"},
    {StatusFromError(ErrorTooManyOpenFiles), L"The system cannot open the file.\r\n"},
    {StatusFromError(ErrorAccessDenied), L"Access is denied.\r\n"},
    {StatusFromError(ErrorInvalidHandle), L"The handle is invalid.\r\n"},
    {StatusFromError(ErrorNotSameDevice),
     L"The system cannot move the file to a different disk drive.\r\n"},
    {StatusFromError(ErrorWriteProtect), L"The media is write protected.\r\n"},
    {StatusFromError(ErrorBadUnit), L"The system cannot find the device specified.\r\n"},
    {StatusFromError(ErrorNotSupported), L"The request is not supported.\r\n"},
    {StatusFromError(ErrorFileExists), L"The file exists.\r\n"},
    {StatusFromError(ErrorDiskFull), L"There is not enough space on the disk.\r\n"},
    {StatusFromError(ErrorInsufficientBuffer),
     L"The data area passed to a system call is too small.\r\n"},
    {StatusFromError(ErrorDirNotEmpty), L"The directory is not empty.\r\n"},
    {StatusFromError(ErrorBusy), L"The requested resource is in use.\r\n"},
    {StatusFromError(ErrorFilenameTooLong), L"The filename or extension is too long.\r\n"},
    {StatusFromError(ErrorFileTooLarge),
     L"The file size exceeds the limit allowed and cannot be saved.\r\n"},
    {StatusFromError(ErrorNoData), L"The pipe is being closed.\r\n"},
    {StatusFromError(ErrorIoDevice),
     L"The request could not be performed because of an I/O device error.\r\n"},
    {StatusFromError(ErrorTimeout),
     L"This operation returned because the timeout period expired.\r\n"},
    {StatusFromError(ErrorCantResolveFilename),
     L"The name of the file cannot be resolved by the system.\r\n"},
    {StatusFromError(ErrorDeviceNotConnected), L"The device is not connected.\r\n"},
    {StatusCancelled, L"The operation was canceled by the user.\r\n"},
};
} // namespace

// Linear search over the table. A status without a row gives nullptr, so callers must handle a
// missing text.
const wchar_t* PlatformStatusText(Status status) {
    for (const StatusEntry& entry : StatusTexts) {
        if (entry.status == status) {
            return entry.text;
        }
    }
    return nullptr;
}

// Reads errno as it stands now, so it must be called before any other call that may set errno. The
// mapping itself is left to PlatformErrorFromErrno.
int32_t LastPlatformError() {
    return PlatformErrorFromErrno(errno);
}
