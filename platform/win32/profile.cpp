// Settings files through the system's private-profile functions, which apply their own
// reading rules, and StrToIntExW for decimal or hexadecimal numbers.
#include "platform/profile.h"

#include <windows.h>

// Needs the types of windows.h.
#include <shlwapi.h>

// The system's profile functions keep their own cache of the file.
void HoldProfileFile(const wchar_t*) {}
void ReleaseProfileFile() {}

int32_t ReadProfileInt(const wchar_t* section, const wchar_t* key, int32_t defaultValue,
                       const wchar_t* file) {
    return static_cast<int32_t>(GetPrivateProfileIntW(section, key, defaultValue, file));
}

uint32_t ReadProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                           wchar_t* buffer, uint32_t size, const wchar_t* file) {
    return GetPrivateProfileStringW(section, key, defaultValue, buffer, size, file);
}

bool ParseIntDecimalOrHex(const wchar_t* text, int32_t* value) {
    int parsed = 0;
    if (text == nullptr || StrToIntExW(text, STIF_SUPPORT_HEX, &parsed) == 0) {
        return false;
    }
    *value = parsed;
    return true;
}
