// Temporary files in the user's temporary folder, named by GetTempFileNameW, which creates
// the file so that the name is taken.
#include "platform/temp_file.h"

#include <windows.h>

bool WriteTemporaryFile(const uint8_t* data, uint32_t size, wchar_t* path, uint32_t capacity) {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || capacity < MAX_PATH ||
        GetTempFileNameW(folder, L"vlm", 0, path) == 0) {
        return false;
    }
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(path);
        return false;
    }
    DWORD written = 0;
    const bool ok =
        size == 0 || (WriteFile(file, data, size, &written, nullptr) != 0 && written == size);
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(path);
    }
    return ok;
}

void RemoveTemporaryFile(const wchar_t* path) {
    DeleteFileW(path);
}
