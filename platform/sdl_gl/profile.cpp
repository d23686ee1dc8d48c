#include "platform/profile.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <ini.h>
#include <strings.h>

#include "platform/sdl_gl/wide_text.h"

namespace {
constexpr size_t MaxValue = 256;

struct ProfileQuery {
    char section[128];
    char key[128];
    bool found = false;
    char value[MaxValue];
};

int MatchKey(void* user, const char* section, const char* name, const char* value) {
    auto* query = static_cast<ProfileQuery*>(user);
    if (!query->found && strcasecmp(section, query->section) == 0 &&
        strcasecmp(name, query->key) == 0) {
        query->found = true;
        std::snprintf(query->value, sizeof query->value, "%s", value);
    }
    return 1;
}

// Reads one line with its leading white space removed, so that indented keys are keys and
// not continuations of the key above.
char* ReadTrimmedLine(char* line, int size, void* stream) {
    char* read = std::fgets(line, size, static_cast<FILE*>(stream));
    if (read != nullptr) {
        size_t skip = std::strspn(line, " \t");
        std::memmove(line, line + skip, std::strlen(line + skip) + 1);
    }
    return read;
}

// Finds a key's value; false when the file, the section or the key is missing.
bool FindValue(const wchar_t* section, const wchar_t* key, const wchar_t* file, wchar_t* value,
               size_t capacity) {
    ProfileQuery query;
    char path[1024];
    WideToUtf8(section, query.section, sizeof query.section);
    WideToUtf8(key, query.key, sizeof query.key);
    WideToUtf8(file, path, sizeof path);
    FILE* stream = std::fopen(path, "r");
    if (stream == nullptr) {
        return false;
    }
    ini_parse_stream(ReadTrimmedLine, stream, MatchKey, &query);
    std::fclose(stream);
    if (!query.found) {
        return false;
    }
    // A value in matching quotes loses them.
    char* text = query.value;
    const size_t length = std::strlen(text);
    if (length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0]) {
        text[length - 1] = '\0';
        ++text;
    }
    Utf8ToWide(text, value, capacity);
    return true;
}

const wchar_t* SkipSpace(const wchar_t* text) {
    while (*text != L'\0' && std::iswspace(static_cast<wint_t>(*text))) {
        ++text;
    }
    return text;
}
} // namespace

int32_t ReadProfileInt(const wchar_t* section, const wchar_t* key, int32_t defaultValue,
                       const wchar_t* file) {
    wchar_t value[MaxValue];
    if (!FindValue(section, key, file, value, MaxValue)) {
        return defaultValue;
    }
    const wchar_t* p = SkipSpace(value);
    const bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+') {
        ++p;
    }
    long long magnitude = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        if (magnitude <= static_cast<long long>(INT_MAX) + 1) {
            magnitude = magnitude * 10 + (*p - L'0');
        }
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX) {
        return INT_MAX;
    }
    if (signedValue < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int32_t>(signedValue);
}

uint32_t ReadProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                           wchar_t* buffer, uint32_t size, const wchar_t* file) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    wchar_t value[MaxValue];
    const wchar_t* text = FindValue(section, key, file, value, MaxValue)
                              ? value
                              : (defaultValue != nullptr ? defaultValue : L"");
    uint32_t copied = 0;
    while (copied + 1 < size && text[copied] != L'\0') {
        buffer[copied] = text[copied];
        ++copied;
    }
    buffer[copied] = L'\0';
    return copied;
}

bool ParseIntDecimalOrHex(const wchar_t* text, int32_t* value) {
    const wchar_t* p = SkipSpace(text);
    const bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+') {
        ++p;
    }
    uint32_t result = 0;
    bool digits = false;
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') &&
        std::iswxdigit(static_cast<wint_t>(p[2]))) {
        for (p += 2; std::iswxdigit(static_cast<wint_t>(*p)); ++p) {
            const wchar_t c = *p;
            const uint32_t digit = c <= L'9' ? static_cast<uint32_t>(c - L'0')
                                             : static_cast<uint32_t>((c | 0x20) - L'a' + 10);
            result = result * 16 + digit;
            digits = true;
        }
    } else {
        for (; *p >= L'0' && *p <= L'9'; ++p) {
            result = result * 10 + static_cast<uint32_t>(*p - L'0');
            digits = true;
        }
    }
    if (!digits) {
        return false;
    }
    *value = static_cast<int32_t>(negative ? 0u - result : result);
    return true;
}
