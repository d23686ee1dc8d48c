/*
 * Gathers hardware facts for start-up in a fixed order: display interface, adapter 0, output 0,
 * its mode list, the adapter description, and then the machine's physical memory. Each failing
 * step goes through Fail, which reports its code and returns the step's status at once. The
 * display objects are released in reverse order once the description has been read.
 */
#include "graphics/hardware_enumeration.h"

#include <cwchar>
#include <memory>
#include <new>

#include "platform/display.h"
#include "platform/status.h"
#include "platform/window.h"
#include "services/debug_console.h"
#include "services/failure_report.h"
#include "services/journal.h"

HardwareInfoRecord HardwareInfo;

namespace {
// Reports a failed step; the stage keeps no copy of its status.
Status Fail(int32_t code, Status status) {
    // ReportFailure writes its result into this local, so no shared status is changed.
    Status ignored = StatusOk;
    ReportFailure(ignored, code, status);
    return status;
}

void LogUnsigned(uint32_t value) {
    // 16 characters hold the largest 32-bit value (10 digits), the space and the terminator.
    wchar_t text[16];
    std::swprintf(text, 16, L"%u ", value);
    LogWrite(text);
}
} // namespace

Status EnumerateHardware() {
    LogWrite(L"Enumerating hardware... ");

    DisplayInterface* display = nullptr;
    Status status = OpenDisplayInterface(&display);
    if (status < 0) {
        return Fail(FailureFactory, status);
    }
    DisplayAdapter* adapter = nullptr;
    status = EnumDisplayAdapter(display, 0, &adapter);
    if (status < 0) {
        return Fail(FailureAdapter, status);
    }
    DisplayOutput* output = nullptr;
    status = EnumDisplayOutput(adapter, 0, &output);
    if (status < 0) {
        return Fail(FailureOutput, status);
    }

    uint32_t modeCount = 0;
    // A null array asks only for the count; the second call fills the array sized from it.
    status = GetDisplayModeList(output, &modeCount, nullptr);
    if (status < 0) {
        return Fail(FailureModeCount, status);
    }
    // One extra entry keeps the array non-empty when the output offers no mode.
    std::unique_ptr<DisplayMode[]> modes(new (std::nothrow) DisplayMode[modeCount + 1]);
    // The nothrow form yields null instead of throwing, and that is reported as out of memory.
    if (modes == nullptr) {
        return Fail(FailureModeList, StatusOutOfMemory);
    }
    status = GetDisplayModeList(output, &modeCount, modes.get());
    if (status < 0) {
        return Fail(FailureModeList, status);
    }

    // Every mode of the desktop's size is logged; the last one in list order is kept.
    const ScreenRect desktop = DesktopRect();
    for (uint32_t i = 0; i < modeCount; ++i) {
        const DisplayMode& mode = modes[i];
        // The desktop rectangle's right and bottom are compared as its size. Example: at 1920x1080
        // with modes of 60/1 and then 144/1, 144/1 is kept.
        if (static_cast<int64_t>(mode.width) == desktop.right &&
            static_cast<int64_t>(mode.height) == desktop.bottom) {
            HardwareInfo.refreshNumerator = mode.refreshNumerator;
            LogUnsigned(mode.refreshNumerator);
            HardwareInfo.refreshDenominator = mode.refreshDenominator;
            LogUnsigned(mode.refreshDenominator);
        }
    }

    AdapterDescription description;
    status = GetAdapterDescription(adapter, &description);
    if (status < 0) {
        return Fail(FailureGpuDescription, status);
    }
    // Shifting by 20 turns bytes into MiB, truncated: 8589934592 gives 8192.
    HardwareInfo.videoMemoryMB = static_cast<int32_t>(description.dedicatedVideoMemory >> 20);
    wchar_t memory[24];
    std::swprintf(memory, 24, L"%dmb ", static_cast<int>(HardwareInfo.videoMemoryMB));
    LogWrite(memory);

    // Released in reverse order of acquisition: the modes, output, adapter, then interface.
    modes.reset();
    ReleaseDisplayOutput(output);
    ReleaseDisplayAdapter(adapter);
    ReleaseDisplayInterface(display);

    uint64_t totalPhysical = 0;
    if (!JournalReadTotalPhysicalMemory(&totalPhysical)) {
        // A failure that left no error number still fails the stage.
        const Status error = StatusFromError(LastPlatformError());
        return Fail(FailureMemoryInfo, error < 0 ? error : StatusFail);
    }
    HardwareInfo.totalPhysicalMemory = totalPhysical;

    LogWrite(L"done\n");
    return StatusOk;
}
