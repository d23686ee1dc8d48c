#include "platform/status.h"

#include <cerrno>

namespace {
struct StatusEntry {
    Status status;
    const wchar_t* text;
};

constexpr StatusEntry StatusTexts[] = {
    {StatusFileNotFound, L"The system cannot find the file specified.\r\n"},
    {StatusFail, L"Unspecified error\r\n"},
    {StatusInvalidArgument, L"The parameter is incorrect.\r\n"},
    {StatusOutOfMemory,
     L"Not enough memory resources are available to complete this operation.\r\n"},
    {StatusNotFound, L"The object was not found.\r\n"},
    {StatusUnsupported,
     L"The requested functionality is not supported by the device or the driver.\r\n"},
};
} // namespace

const wchar_t* PlatformStatusText(Status status) {
    for (const StatusEntry& entry : StatusTexts) {
        if (entry.status == status) {
            return entry.text;
        }
    }
    return nullptr;
}

int32_t LastPlatformError() {
    return errno;
}
