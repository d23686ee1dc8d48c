/*
 * Converts wide text to UTF-8 in bounded pieces and writes each piece to a handle. The writing
 * stops at the first failed write.
 */
#include "platform/win32/utf8_output.h"

int NextUtf8Piece(const wchar_t*& text, char* bytes) {
    int count = 0;
    while (count < 256 && text[count] != L'\0') {
        ++count;
    }
    // A high surrogate as the 256th unit is left for the next piece, so its pair converts
    // together.
    if (count == 256 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) {
        --count;
    }
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text, count, bytes, Utf8PieceBytes, nullptr, nullptr);
    text += count;
    return length;
}

Status WriteUtf8(HANDLE handle, const wchar_t* text) {
    char bytes[Utf8PieceBytes];
    while (*text != L'\0') {
        const int length = NextUtf8Piece(text, bytes);
        DWORD written = 0;
        if (length > 0 &&
            WriteFile(handle, bytes, static_cast<DWORD>(length), &written, nullptr) == 0) {
            return StatusFromError(static_cast<int32_t>(GetLastError()));
        }
    }
    return StatusOk;
}
