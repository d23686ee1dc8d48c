#pragma once
// Raw keyboard, mouse and controller reports, delivered one by one as WindowMessageInput
// messages whose lParam is the report's handle. The layouts follow Windows'
// raw-input records: a header with the report's type and size, then a mouse, a
// keyboard or a HID body. The handler asks for a report's size, then reads it into its own
// buffer.
#include <cstddef>
#include <cstdint>

#include "platform/window.h"

using RawInputHandle = intptr_t;

// Report types.
inline constexpr uint32_t RawInputTypeMouse = 0;
inline constexpr uint32_t RawInputTypeKeyboard = 1;
inline constexpr uint32_t RawInputTypeHid = 2;

// Keyboard report messages.
inline constexpr uint32_t WindowMessageKeyDown = 0x0100;
inline constexpr uint32_t WindowMessageKeyUp = 0x0101;
inline constexpr uint32_t WindowMessageSysKeyDown = 0x0104; // a key goes down while Alt is held
inline constexpr uint32_t WindowMessageSysKeyUp = 0x0105;   // a key goes up while Alt is held

// Keyboard report flags.
inline constexpr uint16_t RawKeyBreak = 0x0001; // the key went up

// Mouse button flags: the press and release of each button, and the wheels.
inline constexpr uint16_t RawMouseLeftButtonDown = 0x0001;
inline constexpr uint16_t RawMouseLeftButtonUp = 0x0002;
inline constexpr uint16_t RawMouseRightButtonDown = 0x0004;
inline constexpr uint16_t RawMouseRightButtonUp = 0x0008;
inline constexpr uint16_t RawMouseMiddleButtonDown = 0x0010;
inline constexpr uint16_t RawMouseMiddleButtonUp = 0x0020;
inline constexpr uint16_t RawMouseButton4Down = 0x0040;
inline constexpr uint16_t RawMouseButton4Up = 0x0080;
inline constexpr uint16_t RawMouseButton5Down = 0x0100;
inline constexpr uint16_t RawMouseButton5Up = 0x0200;
inline constexpr uint16_t RawMouseWheel = 0x0400;           // buttonData: signed notches × 120
inline constexpr uint16_t RawMouseHorizontalWheel = 0x0800; // buttonData: signed, right positive
inline constexpr int32_t RawMouseWheelDelta = 120;          // one notch

// Controller changes carried by a HID report.
inline constexpr uint8_t RawControllerAdded = 0;
inline constexpr uint8_t RawControllerRemoved = 1;
inline constexpr uint8_t RawControllerButton = 2;
inline constexpr uint8_t RawControllerAxis = 3;

struct RawInputHeader {
    uint32_t type = 0;   // RawInputType...
    uint32_t size = 0;   // bytes of the whole report, this header included
    uint32_t device = 0; // identifies the sending device; the same for all of its reports
    uint32_t wParam = 0; // 0: the input arrived while the application was in the foreground
};

struct RawMouseReport {
    uint16_t flags = 0;       // 0: lastX and lastY are relative movement
    uint16_t buttonFlags = 0; // RawMouse... flags
    uint16_t buttonData = 0;  // wheel movement, a signed 16-bit value
    uint16_t reserved = 0;
    int32_t lastX = 0; // counts, right positive
    int32_t lastY = 0; // counts, down positive
};

struct RawKeyboardReport {
    uint16_t makeCode = 0;   // scan code; 0 when unknown
    uint16_t flags = 0;      // RawKeyBreak for a key going up
    uint16_t virtualKey = 0; // the key's virtual-key code; 0xFF for a key without one
    uint16_t reserved = 0;
    uint32_t message = 0; // WindowMessageKeyDown, ...KeyUp, ...SysKeyDown or ...SysKeyUp
};

// What changed on a controller; rawData of a HID report holds one.
struct RawControllerChange {
    uint8_t change = 0;  // RawController...
    uint8_t control = 0; // button or axis number of the controller service's own numbering
    int16_t value = 0;   // the button's new state (0 or 1) or the axis's new value
    int32_t controller = 0;
};

inline constexpr uint32_t RawHidDataCapacity = sizeof(RawControllerChange);

struct RawHidReport {
    uint32_t sizeHid = 0; // bytes of one entry of rawData
    uint32_t count = 0;   // entries in rawData
    uint8_t rawData[RawHidDataCapacity] = {};
};

struct RawInputReport {
    RawInputHeader header;
    union {
        RawMouseReport mouse;
        RawKeyboardReport keyboard;
        RawHidReport hid;
    } data{};
};

// The size in bytes of a report of a type, its header included, as Windows lays raw input out:
// the header, then a mouse or a keyboard body, or a HID body of its two counts followed by
// hidCount entries of hidEntrySize bytes each. A report of an unknown type is its header.
constexpr uint32_t RawInputReportSize(uint32_t type, uint32_t hidEntrySize = 0,
                                      uint32_t hidCount = 0) {
    constexpr auto header = static_cast<uint32_t>(sizeof(RawInputHeader));
    switch (type) {
    case RawInputTypeMouse:
        return header + static_cast<uint32_t>(sizeof(RawMouseReport));
    case RawInputTypeKeyboard:
        return header + static_cast<uint32_t>(sizeof(RawKeyboardReport));
    case RawInputTypeHid:
        return header + static_cast<uint32_t>(offsetof(RawHidReport, rawData)) +
               hidEntrySize * hidCount;
    default:
        return header;
    }
}

// The size in bytes of the largest report.
inline constexpr uint32_t RawInputReportCapacity = sizeof(RawInputReport);

// The result of a failed read.
inline constexpr uint32_t RawInputReadFailed = 0xFFFFFFFFu;

// Reads the report of a handle. With data null: *size = the report's size, result 0. With a
// buffer of *size bytes: copies the report and returns its size in bytes. RawInputReadFailed,
// with the last platform error set, when headerSize is not sizeof(RawInputHeader), when the
// handle is unknown or its report has been overwritten by newer ones (only the most recent
// reports are kept), or when the buffer is too small (*size then holds the size needed).
uint32_t ReadRawInputReport(RawInputHandle handle, void* data, uint32_t* size, uint32_t headerSize);

// Usage page and usages of the devices that can be registered.
inline constexpr uint16_t RawUsagePageGenericDesktop = 1;
inline constexpr uint16_t RawUsageMouse = 2;
inline constexpr uint16_t RawUsageJoystick = 4;
inline constexpr uint16_t RawUsageGamepad = 5;
inline constexpr uint16_t RawUsageKeyboard = 6;

// Registration flags.
inline constexpr uint32_t RawDeviceRemove = 0x0001;   // stop the device's reports
inline constexpr uint32_t RawDeviceNoLegacy = 0x0030; // no legacy messages for the device

struct RawInputDevice {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint32_t flags = 0;
    WindowHandle target = nullptr; // window whose queue receives the reports; null: the latest
};

// Registers the devices whose reports are wanted; reports of a device arrive only while it is
// registered. elementSize is sizeof(RawInputDevice). False, with the last platform error set,
// when an entry is not a supported device or a device cannot be started; then nothing changes.
bool RegisterRawDevices(const RawInputDevice* devices, uint32_t count, uint32_t elementSize);
