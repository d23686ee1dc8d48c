#pragma once
// A shown 320 x 240 window of the window service with the mouse (without legacy messages) and
// the keyboard registered for raw input, for the raw-input tests of either backend.
#include <cstdint>
#include <ostream>

#include "platform/raw_input.h"
#include "platform/window.h"

// Null when the window cannot be made or the devices cannot be registered.
WindowHandle OpenRawInputWindow();

// A keyboard report as the tests compare them: its virtual key and message.
struct KeyReport {
    uint16_t virtualKey;
    uint32_t message;
    bool operator==(const KeyReport&) const = default;
};
inline void PrintTo(const KeyReport& r, std::ostream* out) {
    *out << std::hex << "{0x" << r.virtualKey << ", 0x" << r.message << "}";
}
inline constexpr uint32_t KeyDown = WindowMessageKeyDown;
inline constexpr uint32_t KeyUp = WindowMessageKeyUp;
inline constexpr uint32_t SysDown = WindowMessageSysKeyDown;
inline constexpr uint32_t SysUp = WindowMessageSysKeyUp;
