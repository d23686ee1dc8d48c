#include "platform/profile.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/sdl_gl/regular_file.h"
#include "platform/sdl_gl/wide_text.h"

namespace {
// A config file is a few hundred bytes; reading stops here, whatever the file holds.
constexpr size_t MaxProfileBytes = 1 << 20;
// Integer values are read through a text of this many characters, terminator included, as
// the Windows profile reader does.
constexpr uint32_t IntegerTextSize = 30;

// The bytes of a regular file, its first MaxProfileBytes. Anything else (missing,
// unreadable, a FIFO, a device, a folder) reads as no file.
bool ReadProfileFile(const wchar_t* file, std::string* bytes) {
    char path[1024];
    WideToUtf8(file, path, sizeof path);
    return ReadRegularFile(path, MaxProfileBytes, true, bytes) == 0;
}

// The file's text as wide characters. A UTF-16 byte-order mark (little- or big-endian) selects
// UTF-16, the UTF-8 one is skipped, and everything else reads as UTF-8.
std::wstring DecodeProfileText(const std::string& bytes) {
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::wstring text;
    if (bytes.size() >= 2 &&
        ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool little = byte(0) == 0xFF;
        uint32_t high = 0; // a pending leading surrogate
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const uint32_t unit = little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                high = unit;
                continue;
            }
            if (unit >= 0xDC00 && unit <= 0xDFFF && high != 0) {
                text += static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            } else {
                text += static_cast<wchar_t>(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
            }
            high = 0;
        }
        return text;
    }
    const size_t start =
        bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF ? 3 : 0;
    // Line by line, so a zero byte ends only its own line.
    std::vector<wchar_t> line;
    for (size_t begin = start; begin < bytes.size();) {
        size_t end = bytes.find('\n', begin);
        end = end == std::string::npos ? bytes.size() : end + 1;
        const std::string piece = bytes.substr(begin, end - begin);
        line.resize(piece.size() + 1);
        Utf8ToWide(piece.c_str(), line.data(), line.size());
        text += line.data();
        if (text.empty() || text.back() != L'\n') {
            text += L'\n';
        }
        begin = end;
    }
    return text;
}

bool IsProfileSpace(wchar_t c) {
    // 0x1A is the end-of-file mark some editors leave behind.
    return c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x1A;
}

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && IsProfileSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsProfileSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

enum class Found { No, WithoutValue, WithValue };

// Finds a key in the first section of the given name, as the private-profile readers do:
// lines are trimmed; "[name]" starts a section whose name runs to the line's last ']' and is
// trimmed; "name=value" splits at the first '=' (a line without '=' is a key without value);
// names compare without regard to case; the first match counts.
Found FindKey(const std::wstring& text, std::wstring_view section, std::wstring_view key,
              std::wstring* value) {
    section = Trim(section);
    key = Trim(key);
    bool inSection = false;
    for (size_t begin = 0; begin < text.size();) {
        size_t end = text.find(L'\n', begin);
        end = end == std::wstring::npos ? text.size() : end;
        const std::wstring_view line = Trim(std::wstring_view(text).substr(begin, end - begin));
        begin = end + 1;
        if (line.empty()) {
            continue;
        }
        const size_t close = line.rfind(L']');
        if (line.front() == L'[' && close != std::wstring_view::npos && close > 0) {
            if (inSection) {
                return Found::No; // the first section of the name has ended
            }
            inSection = SameName(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        const size_t equals = line.find(L'=');
        if (!SameName(Trim(line.substr(0, equals)), key)) {
            continue;
        }
        if (equals == std::wstring_view::npos) {
            return Found::WithoutValue;
        }
        *value = Trim(line.substr(equals + 1));
        return Found::WithValue;
    }
    return Found::No;
}

// The file held by HoldProfileFile, decoded once.
struct HeldProfile {
    bool held = false;
    std::wstring file;
    bool readable = false;
    std::wstring text;
};
HeldProfile Held;

// A file's decoded text: the held one, or the file read into scratch; null when it cannot be
// read.
const std::wstring* ProfileText(const wchar_t* file, std::wstring& scratch) {
    if (Held.held && Held.file == file) {
        return Held.readable ? &Held.text : nullptr;
    }
    std::string bytes;
    if (!ReadProfileFile(file, &bytes)) {
        return nullptr;
    }
    scratch = DecodeProfileText(bytes);
    return &scratch;
}

// A key's value, with matching quotes removed; false when the file, the section, the key or
// its value is missing.
bool FindValue(const wchar_t* section, const wchar_t* key, const wchar_t* file,
               std::wstring* value) {
    std::wstring scratch;
    const std::wstring* text = file != nullptr ? ProfileText(file, scratch) : nullptr;
    if (section == nullptr || key == nullptr || text == nullptr ||
        FindKey(*text, section, key, value) != Found::WithValue) {
        return false;
    }
    if (value->size() >= 2 && (value->front() == L'"' || value->front() == L'\'') &&
        value->back() == value->front()) {
        *value = value->substr(1, value->size() - 2);
    }
    return true;
}

const wchar_t* SkipSpace(const wchar_t* text) {
    while (*text != L'\0' && std::iswspace(static_cast<wint_t>(*text))) {
        ++text;
    }
    return text;
}
} // namespace

void HoldProfileFile(const wchar_t* file) {
    Held = HeldProfile{};
    if (file == nullptr) {
        return;
    }
    std::string bytes;
    Held.readable = ReadProfileFile(file, &bytes);
    if (Held.readable) {
        Held.text = DecodeProfileText(bytes);
    }
    Held.file = file;
    Held.held = true;
}

void ReleaseProfileFile() {
    Held = HeldProfile{};
}

// As the Windows profile reader takes an integer: the value's first IntegerTextSize - 1
// characters; blanks, then one sign; base 16, 8 or 2 after a lower-case "0x", "0o" or "0b",
// else base 10; digits up to the first character that is none, counted modulo 2^32 (so the
// result keeps the low 32 bits); the sign negates that count.
int32_t ReadProfileInt(const wchar_t* section, const wchar_t* key, int32_t defaultValue,
                       const wchar_t* file) {
    wchar_t text[IntegerTextSize];
    if (ReadProfileString(section, key, L"", text, IntegerTextSize, file) == 0) {
        return defaultValue; // missing or empty
    }
    const wchar_t* p = text;
    while (*p != L'\0' && *p <= L' ') {
        ++p;
    }
    const bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+') {
        ++p;
    }
    uint32_t base = 10;
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'o' || p[1] == L'b')) {
        base = p[1] == L'x' ? 16 : (p[1] == L'o' ? 8 : 2);
        p += 2;
    }
    uint32_t count = 0;
    for (;; ++p) {
        uint32_t digit = base;
        if (*p >= L'0' && *p <= L'9') {
            digit = static_cast<uint32_t>(*p - L'0');
        } else if ((*p | 0x20) >= L'a' && (*p | 0x20) <= L'f') {
            digit = static_cast<uint32_t>((*p | 0x20) - L'a' + 10);
        }
        if (digit >= base) {
            break;
        }
        count = count * base + digit;
    }
    return static_cast<int32_t>(negative ? 0u - count : count);
}

uint32_t ReadProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                           wchar_t* buffer, uint32_t size, const wchar_t* file) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    std::wstring value;
    const wchar_t* text = FindValue(section, key, file, &value)
                              ? value.c_str()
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
