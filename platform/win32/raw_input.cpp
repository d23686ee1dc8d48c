// Raw Input: devices registered with RegisterRawInputDevices, and each WM_INPUT report read
// with GetRawInputData and given the platform layer's layout. Keyboard reports get the
// side-specific codes of Shift, Ctrl and Alt (the system reports the generic ones), told
// apart by the make code and the E0 flag. Of a HID report only its arrival matters: the
// controller service reads the controllers' state itself, so the body carries no changes.
#include "platform/raw_input.h"

#include "platform/win32/win32_handles.h"

namespace {
constexpr uint32_t MaxDevices = 8;

constexpr USHORT LeftShiftMakeCode = 0x2A;
constexpr USHORT RightShiftMakeCode = 0x36;

// A HID report's body is its two counts and no entries (see the top of the file).
uint32_t ReportSize(uint32_t type) {
    return RawInputReportSize(type, sizeof(RawControllerChange), 0);
}

uint16_t SideSpecificKey(const RAWKEYBOARD& keyboard) {
    const bool e0 = (keyboard.Flags & RI_KEY_E0) != 0;
    switch (keyboard.VKey) {
    case VK_SHIFT:
        if (keyboard.MakeCode == LeftShiftMakeCode) {
            return VK_LSHIFT;
        }
        return keyboard.MakeCode == RightShiftMakeCode ? VK_RSHIFT : VK_SHIFT;
    case VK_CONTROL:
        return e0 ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return e0 ? VK_RMENU : VK_LMENU;
    default:
        return keyboard.VKey;
    }
}

void Convert(const RAWINPUT& system, RawInputReport* report) {
    *report = RawInputReport{};
    report->header.type = system.header.dwType;
    report->header.size = ReportSize(system.header.dwType);
    report->header.device =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(system.header.hDevice));
    report->header.wParam = static_cast<uint32_t>(system.header.wParam);
    if (system.header.dwType == RIM_TYPEMOUSE) {
        const RAWMOUSE& mouse = system.data.mouse;
        report->data.mouse.flags = mouse.usFlags;
        report->data.mouse.buttonFlags = mouse.usButtonFlags;
        report->data.mouse.buttonData = mouse.usButtonData;
        report->data.mouse.lastX = mouse.lLastX;
        report->data.mouse.lastY = mouse.lLastY;
    } else if (system.header.dwType == RIM_TYPEKEYBOARD) {
        const RAWKEYBOARD& keyboard = system.data.keyboard;
        report->data.keyboard.makeCode = keyboard.MakeCode;
        report->data.keyboard.flags = keyboard.Flags;
        report->data.keyboard.virtualKey = SideSpecificKey(keyboard);
        report->data.keyboard.message = keyboard.Message;
    } else {
        report->data.hid.sizeHid = sizeof(RawControllerChange);
        report->data.hid.count = 0;
    }
}
} // namespace

uint32_t ReadRawInputReport(RawInputHandle handle, void* data, uint32_t* size,
                            uint32_t headerSize) {
    if (headerSize != sizeof(RawInputHeader) || size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return RawInputReadFailed;
    }
    const auto input = reinterpret_cast<HRAWINPUT>(handle);
    RAWINPUTHEADER header{};
    UINT headerBytes = sizeof header;
    if (GetRawInputData(input, RID_HEADER, &header, &headerBytes, sizeof(RAWINPUTHEADER)) !=
        sizeof header) {
        return RawInputReadFailed;
    }
    const uint32_t needed = ReportSize(header.dwType);
    if (data == nullptr) {
        *size = needed;
        return 0;
    }
    if (*size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return RawInputReadFailed;
    }
    // Keyboard and mouse bodies fit the system's record; a HID body (of any length) is not read.
    RAWINPUT system{};
    system.header = header;
    if (header.dwType != RIM_TYPEHID) {
        UINT bytes = sizeof system;
        if (GetRawInputData(input, RID_INPUT, &system, &bytes, sizeof(RAWINPUTHEADER)) ==
            static_cast<UINT>(-1)) {
            return RawInputReadFailed;
        }
    }
    RawInputReport report;
    Convert(system, &report);
    CopyMemory(data, &report, needed);
    return needed;
}

bool RegisterRawDevices(const RawInputDevice* devices, uint32_t count, uint32_t elementSize) {
    if (devices == nullptr || elementSize != sizeof(RawInputDevice) || count == 0 ||
        count > MaxDevices) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    RAWINPUTDEVICE system[MaxDevices] = {};
    for (uint32_t i = 0; i < count; ++i) {
        system[i].usUsagePage = devices[i].usagePage;
        system[i].usUsage = devices[i].usage;
        system[i].dwFlags = devices[i].flags;
        // Without legacy messages the mouse cannot click the caption or its close box. The
        // program counts only raw reports, so the legacy messages just reach the default
        // window procedure and nothing is counted twice.
        if (devices[i].usagePage == RawUsagePageGenericDesktop &&
            devices[i].usage == RawUsageMouse && (devices[i].flags & RIDEV_REMOVE) == 0) {
            system[i].dwFlags &= ~static_cast<DWORD>(RIDEV_NOLEGACY);
        }
        system[i].hwndTarget = HwndOf(devices[i].target);
    }
    if (RegisterRawInputDevices(system, count, sizeof(RAWINPUTDEVICE)) == 0) {
        return false;
    }
    return true;
}
