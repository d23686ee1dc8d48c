/*
 * Loads every setting from the profile file at ConfigFilePath into the global Settings.
 * LoadSettings holds the file for the whole read and settles full-screen or windowed size first.
 * It then derives the clip rectangle and aspect ratio from that position and size, and reads the
 * display flags, look sensitivities and key codes. Small readers give booleans, floats and key
 * codes one parsing rule each.
 */
#include "services/settings.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

#include "platform/profile.h"
#include "services/cpu_usage_sampler.h"

SettingsRecord Settings;

const wchar_t* ConfigFilePath = L"./config.ini";

namespace {
constexpr int32_t DefaultWidth = 800;
constexpr int32_t DefaultHeight = 600;

// Any non-zero integer reads as true, so 2 or -1 set a flag just as 1 does.
bool ReadBool(const wchar_t* section, const wchar_t* key, int32_t defaultValue) {
    return ReadProfileInt(section, key, defaultValue, ConfigFilePath) != 0;
}

// Float keys are read only from the controls section, through ParseLeadingDouble: "1.5abc" gives
// 1.5 and "0x1" gives 0.
float ReadFloat(const wchar_t* key, const wchar_t* defaultValue) {
    wchar_t text[32];
    ReadProfileString(L"controls", key, defaultValue, text, 32, ConfigFilePath);
    return static_cast<float>(ParseLeadingDouble(text));
}

// A position plus a size, held at the 32-bit limits (a position near them plus the width
// must not overflow).
int32_t SaturatingSum(int32_t position, int32_t size) {
    const int64_t sum = static_cast<int64_t>(position) + size;
    // Example: position 2147483000 plus width 800 is 2147483800 in 64 bits and is held at
    // INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t ReadKeyCode(const wchar_t* key, const wchar_t* defaultValue) {
    wchar_t text[32];
    ReadProfileString(L"controls", key, defaultValue, text, 32, ConfigFilePath);
    // A text that is not a number binds no key.
    int32_t code = 0;
    ParseIntDecimalOrHex(text, &code);
    return code;
}
// A window needs a positive size, and the aspect ratio a non-zero height: a size that is zero
// or negative (or a desktop that reports none) falls back to the default.
int32_t PositiveOr(int32_t size, int32_t fallback) {
    return size > 0 ? size : fallback;
}
} // namespace

bool ReadConfigWindowSize(int32_t* width, int32_t* height) {
    // In full-screen the size keys are not read, and width and height keep whatever the caller had
    // in them.
    if (ReadBool(L"display", L"Fullscreen", 0)) {
        return false;
    }
    *width = PositiveOr(ReadProfileInt(L"display", L"WindowWidth", DefaultWidth, ConfigFilePath),
                        DefaultWidth);
    *height = PositiveOr(ReadProfileInt(L"display", L"WindowHeight", DefaultHeight, ConfigFilePath),
                         DefaultHeight);
    return true;
}

double ParseLeadingDouble(const wchar_t* text) {
    // Only the decimal form is accepted (no "inf", "nan" or hexadecimal floats), so the
    // valid prefix is measured first and then converted.
    const wchar_t* p = text;
    while (*p != L'\0' && std::iswspace(static_cast<wint_t>(*p))) {
        ++p;
    }
    // The sign is part of the copied text, so start sits before it; the leading white space is
    // skipped and not copied.
    const wchar_t* start = p;
    if (*p == L'+' || *p == L'-') {
        ++p;
    }
    bool digits = false;
    while (*p >= L'0' && *p <= L'9') {
        ++p;
        digits = true;
    }
    if (*p == L'.') {
        ++p;
        while (*p >= L'0' && *p <= L'9') {
            ++p;
            digits = true;
        }
    }
    // Examples: ".", "-" and "inf" have no digits and give 0.0; "0x1p3" stops after its 0 and
    // gives 0.0.
    if (!digits) {
        return 0.0;
    }
    // An exponent is taken only when a digit follows the e and its optional sign, so "2e" and
    // "2e+" read as 2.
    if (*p == L'e' || *p == L'E') {
        const wchar_t* exponent = p + 1;
        if (*exponent == L'+' || *exponent == L'-') {
            ++exponent;
        }
        if (*exponent >= L'0' && *exponent <= L'9') {
            p = exponent;
            while (*p >= L'0' && *p <= L'9') {
                ++p;
            }
        }
    }
    char number[64];
    size_t length = 0;
    // Every accepted character is an ASCII digit, sign, point or e, so narrowing each one to char
    // keeps it; at most 63 characters are copied.
    for (const wchar_t* c = start; c < p && length + 1 < sizeof number; ++c) {
        number[length++] = static_cast<char>(*c);
    }
    number[length] = '\0';
    // Example: "  -12.5e3x" copies "-12.5e3" and returns -12500.
    return std::strtod(number, nullptr);
}

void LoadSettings() {
    // Every key below comes from one reading of the file.
    HoldProfileFile(ConfigFilePath);
    // ReadConfigWindowSize returns false for full-screen, so its negation is Fullscreen, and a
    // windowed size comes from the same call.
    Settings.Fullscreen = !ReadConfigWindowSize(&Settings.WindowWidth, &Settings.WindowHeight);
    if (Settings.Fullscreen) {
        const ScreenRect desktop = DesktopRect();
        // The desktop rectangle's right and bottom edges become the width and height, with the
        // window placed at 0, 0; an edge that is not positive gives 800 or 600.
        Settings.WindowWidth = PositiveOr(desktop.right, DefaultWidth);
        Settings.WindowHeight = PositiveOr(desktop.bottom, DefaultHeight);
        Settings.WindowX = 0;
        Settings.WindowY = 0;
    } else {
        Settings.WindowX = ReadProfileInt(L"display", L"WindowX", 0, ConfigFilePath);
        Settings.WindowY = ReadProfileInt(L"display", L"WindowY", 0, ConfigFilePath);
        // Borderless is read only for a window; in full-screen it keeps its earlier value.
        Settings.Borderless = ReadBool(L"display", L"Borderless", 0);
    }
    // Example: a window at 100, 50 that is 800 by 600 clips to 100, 50, 900, 650.
    Settings.ClipRect = ScreenRect{Settings.WindowX, Settings.WindowY,
                                   SaturatingSum(Settings.WindowX, Settings.WindowWidth),
                                   SaturatingSum(Settings.WindowY, Settings.WindowHeight)};
    // PositiveOr keeps both sizes positive, so the division is defined; 800 by 600 gives about
    // 1.333.
    Settings.AspectRatio =
        static_cast<float>(Settings.WindowWidth) / static_cast<float>(Settings.WindowHeight);

    Settings.VSync = ReadBool(L"display", L"VSync", 0);
    Settings.TripleBuffering = ReadBool(L"display", L"TripleBuffering", 0);
    Settings.Debug = ReadBool(L"game", L"Debug", 0);
    Settings.CameraWobble = ReadBool(L"game", L"CameraWobble", 1);

    Settings.mSensibility = ReadFloat(L"mSensibility", L".5");
    Settings.xSensibility = ReadFloat(L"xSensibility", L".5");
    Settings.InvertMouseXAxis = ReadBool(L"controls", L"InvertMouseXAxis", 0);
    Settings.InvertMouseYAxis = ReadBool(L"controls", L"InvertMouseYAxis", 0);
    Settings.InvertControllerXAxis = ReadBool(L"controls", L"InvertControllerXAxis", 0);
    Settings.InvertControllerYAxis = ReadBool(L"controls", L"InvertControllerYAxis", 0);

    Settings.kForward = ReadKeyCode(L"kForward", L"0x57");
    Settings.kBackward = ReadKeyCode(L"kBackward", L"0x53");
    Settings.kLeft = ReadKeyCode(L"kLeft", L"0x41");
    Settings.kRight = ReadKeyCode(L"kRight", L"0x44");
    Settings.kSprint = ReadKeyCode(L"kSprint", L"0xA0");
    Settings.kJump = ReadKeyCode(L"kJump", L"0x20");
    Settings.kAction = ReadKeyCode(L"kAction", L"0x45");

    ReleaseProfileFile();
    CpuUsage.PrefillHistory();
}
