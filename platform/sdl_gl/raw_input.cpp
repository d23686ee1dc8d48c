#include "platform/raw_input.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/sdl_gl/keyboard_layout.h"
#include "platform/sdl_gl/pointer_motion.h"
#include "platform/sdl_gl/sdl_controllers.h"
#include "platform/sdl_gl/sdl_video.h"
#include "platform/sdl_gl/virtual_keys.h"

namespace {
// The most recent reports. The message drain reads each report as soon as its message is
// taken, so only reports whose messages are held back can be overwritten.
constexpr uint32_t RingCapacity = 128;

struct StoredReport {
    uint64_t sequence = 0; // handle of the report in this entry; 0 while unused
    RawInputReport report;
};

struct DeviceRegistration {
    bool registered = false;
    WindowHandle target = nullptr;
};

// Messages made from one event beyond the first, handed out before the next event is taken.
constexpr uint32_t PendingCapacity = 32;

struct RawInputService {
    StoredReport ring[RingCapacity];
    uint64_t nextSequence = 1;
    DeviceRegistration mouse;
    DeviceRegistration keyboard;
    DeviceRegistration controllers; // game pads and joysticks share SDL's controller events
    bool controllersStarted = false;
    bool altTapped = false; // Alt went down and no other key has gone down or up since
    bool altGrDown = false; // right Alt went down as AltGr
    bool altGrCtrl = false; // ...and its left Ctrl was reported down with it
    uint16_t downCodes[SDL_NUM_SCANCODES] = {}; // code reported at each held key's key-down
    WindowMessage pending[PendingCapacity];
    uint32_t pendingFirst = 0;
    uint32_t pendingCount = 0;
};

RawInputService RawInput;

constexpr uint32_t KeyboardDevice = 1;
constexpr uint32_t MouseDeviceBase = 0x10;
constexpr uint32_t ControllerDeviceBase = 0x100;

RawInputHandle Store(const RawInputReport& report) {
    StoredReport& entry = RawInput.ring[RawInput.nextSequence % RingCapacity];
    entry.sequence = RawInput.nextSequence++;
    entry.report = report;
    return static_cast<RawInputHandle>(entry.sequence);
}

bool Announce(const DeviceRegistration& registration, const RawInputReport& report,
              WindowMessage* message) {
    WindowHandle target =
        registration.target != nullptr ? registration.target : LatestPlatformWindow();
    *message = WindowMessage{target, WindowMessageInput, 0, Store(report)};
    return true;
}

// A controller's report carries one change.
RawInputReport NewReport(uint32_t type, uint32_t device) {
    RawInputReport report;
    report.header.type = type;
    report.header.size = RawInputReportSize(type, RawHidDataCapacity, 1);
    report.header.device = device;
    return report;
}

bool IsAltKey(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
}

bool IsCtrlKey(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_LCTRL || scancode == SDL_SCANCODE_RCTRL;
}

// A key message is a system message while Alt is down and Ctrl is not (AltGr holds a left
// Ctrl down with it), and for F10. A Ctrl key counts itself as down, so a Ctrl+Alt chord let
// go in either order leaves no key down. Alt itself gives system messages when it is tapped
// alone; released after another key went down or up meanwhile, a plain key-up.
uint32_t KeyMessage(const SDL_KeyboardEvent& key) {
    const bool down = key.state == SDL_PRESSED;
    const bool altHeld = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrlHeld = (key.keysym.mod & KMOD_CTRL) != 0 || RawInput.altGrCtrl;
    const uint32_t plain = down ? WindowMessageKeyDown : WindowMessageKeyUp;
    const uint32_t system = down ? WindowMessageSysKeyDown : WindowMessageSysKeyUp;
    if (IsCtrlKey(key.keysym.scancode) || ctrlHeld) {
        RawInput.altTapped = false;
        return plain;
    }
    if (IsAltKey(key.keysym.scancode)) {
        if (down) {
            RawInput.altTapped = RawInput.altTapped || key.repeat == 0;
            return system;
        }
        const bool tapped = RawInput.altTapped;
        RawInput.altTapped = false;
        return tapped || altHeld ? system : plain;
    }
    RawInput.altTapped = false;
    return altHeld || key.keysym.scancode == SDL_SCANCODE_F10 ? system : plain;
}

void Hold(const WindowMessage& message) {
    if (RawInput.pendingCount < PendingCapacity) {
        RawInput.pending[(RawInput.pendingFirst + RawInput.pendingCount++) % PendingCapacity] =
            message;
    }
}

bool AnnounceKey(uint16_t virtualKey, bool down, uint32_t messageType, WindowMessage* message) {
    RawInputReport report = NewReport(RawInputTypeKeyboard, KeyboardDevice);
    report.data.keyboard = RawKeyboardReport{};
    report.data.keyboard.flags = down ? 0 : RawKeyBreak;
    report.data.keyboard.virtualKey = virtualKey;
    report.data.keyboard.message = messageType;
    return Announce(RawInput.keyboard, report, message);
}

// AltGr reports left Ctrl down before right Alt, and up after it, unless left Ctrl is
// already down of its own.
bool TranslateAltGr(const SDL_KeyboardEvent& key, WindowMessage* message) {
    constexpr uint16_t LeftCtrl = 0xA2;
    constexpr uint16_t RightAlt = 0xA5;
    const bool down = key.state == SDL_PRESSED;
    RawInput.altTapped = false;
    if (down) {
        const bool addCtrl = !RawInput.altGrDown && (key.keysym.mod & KMOD_LCTRL) == 0;
        RawInput.altGrDown = true;
        if (!addCtrl) {
            return AnnounceKey(RightAlt, true, WindowMessageKeyDown, message);
        }
        RawInput.altGrCtrl = true;
        WindowMessage alt;
        AnnounceKey(LeftCtrl, true, WindowMessageKeyDown, message);
        AnnounceKey(RightAlt, true, WindowMessageKeyDown, &alt);
        Hold(alt);
        return true;
    }
    const bool ctrlAdded = RawInput.altGrCtrl;
    RawInput.altGrDown = false;
    RawInput.altGrCtrl = false;
    AnnounceKey(RightAlt, false, WindowMessageKeyUp, message);
    if (ctrlAdded) {
        WindowMessage ctrl;
        AnnounceKey(LeftCtrl, false, WindowMessageKeyUp, &ctrl);
        Hold(ctrl);
    }
    return true;
}

// A key goes up with the code it went down with, whatever changed in between (Shift on the
// keypad, the layout).
uint16_t ReportedKeyCode(const SDL_KeyboardEvent& key) {
    const SDL_Scancode scancode = key.keysym.scancode;
    const bool known = scancode >= 0 && scancode < SDL_NUM_SCANCODES;
    uint16_t& held = RawInput.downCodes[known ? scancode : 0];
    const uint16_t code = known && held != 0 ? held : VirtualKeyOf(key.keysym);
    if (known) {
        held = key.state == SDL_PRESSED ? code : 0;
    }
    return code;
}

bool TranslateKey(const SDL_KeyboardEvent& key, WindowMessage* message) {
    if (key.keysym.scancode == SDL_SCANCODE_RALT &&
        (key.state == SDL_PRESSED ? RightAltIsAltGr() : RawInput.altGrDown)) {
        return TranslateAltGr(key, message);
    }
    const uint16_t code = ReportedKeyCode(key);
    return AnnounceKey(code, key.state == SDL_PRESSED, KeyMessage(key), message);
}

RawInputReport MouseReport(uint32_t which) {
    RawInputReport report = NewReport(RawInputTypeMouse, MouseDeviceBase + which);
    report.data.mouse = RawMouseReport{};
    return report;
}

uint16_t ButtonFlag(uint8_t button, bool down) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return down ? RawMouseLeftButtonDown : RawMouseLeftButtonUp;
    case SDL_BUTTON_MIDDLE:
        return down ? RawMouseMiddleButtonDown : RawMouseMiddleButtonUp;
    case SDL_BUTTON_RIGHT:
        return down ? RawMouseRightButtonDown : RawMouseRightButtonUp;
    case SDL_BUTTON_X1:
        return down ? RawMouseButton4Down : RawMouseButton4Up;
    case SDL_BUTTON_X2:
        return down ? RawMouseButton5Down : RawMouseButton5Up;
    default:
        return 0;
    }
}

// Notches × 120 as the signed 16-bit button data.
uint16_t WheelData(int32_t notches) {
    int32_t amount = notches * RawMouseWheelDelta;
    if (amount > INT16_MAX) {
        amount = INT16_MAX;
    } else if (amount < INT16_MIN) {
        amount = INT16_MIN;
    }
    return static_cast<uint16_t>(static_cast<int16_t>(amount));
}

bool TranslateMouse(const SDL_Event& event, WindowMessage* message) {
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        // While the cursor is confined the reports come from the pointer's own motion.
        if (event.motion.which == SDL_TOUCH_MOUSEID ||
            (PointerMotionIsRead() && SDL_GetRelativeMouseMode() == SDL_TRUE)) {
            return false;
        }
        RawInputReport report = MouseReport(event.motion.which);
        report.data.mouse.lastX = event.motion.xrel;
        report.data.mouse.lastY = event.motion.yrel;
        return Announce(RawInput.mouse, report, message);
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const uint16_t flag = ButtonFlag(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
        if (event.button.which == SDL_TOUCH_MOUSEID || flag == 0) {
            return false;
        }
        RawInputReport report = MouseReport(event.button.which);
        report.data.mouse.buttonFlags = flag;
        return Announce(RawInput.mouse, report, message);
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID) {
            return false;
        }
        // Windows' wheel counts away from the user as positive, whatever the
        // desktop's scrolling direction.
        const int32_t sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        RawInputReport report = MouseReport(event.wheel.which);
        if (event.wheel.y != 0) {
            report.data.mouse.buttonFlags = RawMouseWheel;
            report.data.mouse.buttonData = WheelData(sign * event.wheel.y);
        } else if (event.wheel.x != 0) {
            report.data.mouse.buttonFlags = RawMouseHorizontalWheel;
            report.data.mouse.buttonData = WheelData(sign * event.wheel.x);
        } else {
            return false;
        }
        return Announce(RawInput.mouse, report, message);
    }
    default:
        return false;
    }
}

bool TranslateController(const SDL_Event& event, WindowMessage* message) {
    RawControllerChange change;
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // Carries the device's index; its instance number is looked up.
        change.change = RawControllerAdded;
        change.controller = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        change.change = RawControllerRemoved;
        change.controller = event.cdevice.which;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        change.change = RawControllerButton;
        change.control = event.cbutton.button;
        change.value = event.cbutton.state == SDL_PRESSED ? 1 : 0;
        change.controller = event.cbutton.which;
        break;
    case SDL_CONTROLLERAXISMOTION:
        change.change = RawControllerAxis;
        change.control = event.caxis.axis;
        change.value = event.caxis.value;
        change.controller = event.caxis.which;
        break;
    default:
        return false;
    }
    RawInputReport report =
        NewReport(RawInputTypeHid, ControllerDeviceBase + static_cast<uint32_t>(change.controller));
    report.data.hid = RawHidReport{};
    report.data.hid.sizeHid = RawHidDataCapacity;
    report.data.hid.count = 1;
    std::memcpy(report.data.hid.rawData, &change, sizeof change);
    return Announce(RawInput.controllers, report, message);
}

bool StartControllers() {
    if (!RawInput.controllersStarted) {
        RawInput.controllersStarted = StartSdlControllers();
    }
    return RawInput.controllersStarted;
}

DeviceRegistration* RegistrationOf(const RawInputDevice& device) {
    if (device.usagePage != RawUsagePageGenericDesktop) {
        return nullptr;
    }
    switch (device.usage) {
    case RawUsageMouse:
        return &RawInput.mouse;
    case RawUsageKeyboard:
        return &RawInput.keyboard;
    case RawUsageGamepad:
    case RawUsageJoystick:
        return &RawInput.controllers;
    default:
        return nullptr;
    }
}
} // namespace

bool TakePendingSdlInputMessage(WindowMessage* message) {
    if (RawInput.pendingCount == 0) {
        return false;
    }
    *message = RawInput.pending[RawInput.pendingFirst];
    RawInput.pendingFirst = (RawInput.pendingFirst + 1) % PendingCapacity;
    --RawInput.pendingCount;
    return true;
}

bool TakePointerMotionMessage(WindowMessage* message) {
    int32_t dx = 0;
    int32_t dy = 0;
    // Read also while no report is wanted, so that movement of that time is not handed out
    // later.
    if (!TakePointerMotion(&dx, &dy) || !RawInput.mouse.registered ||
        SDL_GetRelativeMouseMode() != SDL_TRUE) {
        return false;
    }
    RawInputReport report = MouseReport(0);
    report.data.mouse.lastX = dx;
    report.data.mouse.lastY = dy;
    return Announce(RawInput.mouse, report, message);
}

bool TranslateSdlInputEvent(const SDL_Event& event, WindowMessage* message) {
    switch (event.type) {
    case SDL_KEYMAPCHANGED:
        ForgetKeyboardLayout();
        return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return RawInput.keyboard.registered && TranslateKey(event.key, message);
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return RawInput.mouse.registered && TranslateMouse(event, message);
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        return RawInput.controllers.registered && TranslateController(event, message);
    default:
        return false;
    }
}

uint32_t ReadRawInputReport(RawInputHandle handle, void* data, uint32_t* size,
                            uint32_t headerSize) {
    if (size == nullptr || headerSize != sizeof(RawInputHeader)) {
        errno = EINVAL;
        return RawInputReadFailed;
    }
    const uint64_t sequence = static_cast<uint64_t>(handle);
    const StoredReport& entry = RawInput.ring[sequence % RingCapacity];
    if (handle <= 0 || entry.sequence != sequence) {
        errno = EBADF;
        return RawInputReadFailed;
    }
    const uint32_t reportSize = entry.report.header.size;
    if (data == nullptr) {
        *size = reportSize;
        return 0;
    }
    if (*size < reportSize) {
        *size = reportSize;
        errno = ENOBUFS;
        return RawInputReadFailed;
    }
    std::memcpy(data, &entry.report, reportSize);
    return reportSize;
}

bool RegisterRawDevices(const RawInputDevice* devices, uint32_t count, uint32_t elementSize) {
    if (devices == nullptr || count == 0 || elementSize != sizeof(RawInputDevice)) {
        errno = EINVAL;
        return false;
    }
    bool controllersWanted = false;
    for (uint32_t i = 0; i < count; ++i) {
        const DeviceRegistration* registration = RegistrationOf(devices[i]);
        if (registration == nullptr) {
            errno = EINVAL;
            return false;
        }
        controllersWanted = controllersWanted || (registration == &RawInput.controllers &&
                                                  (devices[i].flags & RawDeviceRemove) == 0);
    }
    // Controllers plugged in before now announce themselves once the service starts.
    if (controllersWanted && !StartControllers()) {
        errno = ENODEV;
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        DeviceRegistration* registration = RegistrationOf(devices[i]);
        const bool remove = (devices[i].flags & RawDeviceRemove) != 0;
        registration->registered = !remove;
        registration->target = remove ? nullptr : devices[i].target;
    }
    // Key reports carry no text: the platform's text input is not needed.
    if (RawInput.keyboard.registered && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_StopTextInput();
    }
    return true;
}
