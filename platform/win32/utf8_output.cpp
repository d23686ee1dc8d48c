#include "platform/win32/utf8_output.h"

Status WriteUtf8(HANDLE handle, const wchar_t* text) {
    // Converted in pieces through fixed buffers: no allocation, any length, and a surrogate
    // pair is never split between two pieces.
    char bytes[1024];
    while (*text != L'\0') {
        int count = 0;
        while (count < 256 && text[count] != L'\0') {
            ++count;
        }
        if (count == 256 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) {
            --count;
        }
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, text, count, bytes, sizeof bytes, nullptr, nullptr);
        text += count;
        DWORD written = 0;
        if (length > 0 &&
            WriteFile(handle, bytes, static_cast<DWORD>(length), &written, nullptr) == 0) {
            return StatusFromError(static_cast<int32_t>(GetLastError()));
        }
    }
    return StatusOk;
}
