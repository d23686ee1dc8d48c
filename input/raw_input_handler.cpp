#include "input/raw_input_handler.h"

#include <cstring>

#include "input/button_states.h"
#include "input/controller_poll.h"
#include "platform/status.h"
#include "services/journal.h"
#include "services/mouse_motion.h"

namespace {
// The report buffer: one fixed buffer for the largest report instead of one allocation per
// report. A report announcing a larger size is dropped as if no buffer could be had.
alignas(RawInputReport) unsigned char ReportBuffer[RawInputReportCapacity];

// How many bytes a report of a type must have for its body to be read. A controller's report
// is taken on its arrival alone (every slot is polled), so its header is enough.
uint32_t NeededSize(uint32_t type) {
    return type == RawInputTypeHid ? static_cast<uint32_t>(sizeof(RawInputHeader))
                                   : RawInputReportSize(type);
}

void HandleMouseReport(const RawMouseReport& mouse) {
    HandleMouseButtons(mouse);
    MouseMotion.X.Total += static_cast<float>(mouse.lastX);
    MouseMotion.Y.Total += static_cast<float>(mouse.lastY);
    if ((mouse.buttonFlags & RawMouseWheel) != 0) {
        MouseMotion.Wheel.Total += static_cast<float>(static_cast<int16_t>(mouse.buttonData));
    }
}
} // namespace

Status HandleRawInput(const WindowMessage& message) {
    const RawInputHandle handle = message.lParam;
    constexpr uint32_t headerSize = sizeof(RawInputHeader);
    uint32_t size = 0;
    JournalReadRawInputReport(handle, nullptr, &size, headerSize);
    if (size > sizeof ReportBuffer) {
        return StatusOk;
    }
    if (JournalReadRawInputReport(handle, ReportBuffer, &size, headerSize) != size) {
        // A failed read that names no error is still a failure.
        const Status status = StatusFromError(LastPlatformError());
        return status < 0 ? status : StatusFail;
    }
    // The buffer is copied into a zeroed report, so a short report reads zeros past its end.
    RawInputReport report;
    std::memcpy(&report, ReportBuffer, size);
    if (size < NeededSize(report.header.type)) {
        return StatusOk;
    }
    switch (report.header.type) {
    case RawInputTypeKeyboard:
        HandleKeyboardInput(report.data.keyboard);
        break;
    case RawInputTypeMouse:
        HandleMouseReport(report.data.mouse);
        break;
    case RawInputTypeHid:
        // Whichever device sent it, every slot is polled.
        for (ControllerSlot& slot : ControllerSlots) {
            PollController(slot);
        }
        break;
    default:
        break;
    }
    return StatusOk;
}

void HandleKeyboardInput(const RawKeyboardReport& report) {
    for (KeyBinding* record : KeyboardKeys) {
        if (record->code != report.virtualKey) {
            continue;
        }
        if (report.message == WindowMessageKeyDown) {
            PressButton(*record);
        } else if (report.message == WindowMessageKeyUp) {
            ReleaseButton(*record);
        }
    }
}

void HandleMouseButtons(const RawMouseReport& report) {
    for (KeyBinding* record : MouseButtons) {
        if ((report.buttonFlags & record->downCode) != 0) {
            PressButton(*record);
        } else if ((report.buttonFlags & record->code) != 0) {
            ReleaseButton(*record);
        }
    }
}
