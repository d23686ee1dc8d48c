// Status texts from the system's message tables, and the thread's last error.
#include "platform/status.h"

#include <windows.h>

const wchar_t* PlatformStatusText(Status status) {
    // One text at a time: the caller copies it before asking for the next.
    static wchar_t text[512];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(status), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text,
                       static_cast<DWORD>(sizeof text / sizeof text[0]), nullptr);
    return length > 0 ? text : nullptr;
}

int32_t LastPlatformError() {
    return static_cast<int32_t>(GetLastError());
}
